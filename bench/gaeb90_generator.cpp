// Writes a large GAEB 90 tender bill (phase 83) for trying the converter by hand.
//
//     gaeb90_generator POSITIONS FILE       # e.g. gaeb90_generator 100000 /tmp/big.d83
#include "gaeb90_bill.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: gaeb90_generator POSITIONEN DATEI\n");
        return 3;
    }
    const long positions = std::strtol(argv[1], nullptr, 10);
    if (positions < 1 || positions > 10000000) {
        std::fprintf(stderr, "Die Zahl der Positionen muss zwischen 1 und 10000000 liegen.\n");
        return 3;
    }
    const std::string bill = gaeb90bench::tenderBill(positions);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(bill.data(), 1, bill.size(), f) != bill.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden!\n", argv[2]);
        return 2;
    }
    std::printf("%ld Positionen, %zu Bytes: %s\n", positions, bill.size(), argv[2]);
    return 0;
}
