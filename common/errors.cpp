#include "common/errors.hpp"

#include <cerrno>
#include <cstring>
#include <new>

namespace common {

namespace {

struct SystemError {
    int number;
    const char* text;
};
constexpr SystemError kSystemErrors[] = {
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei."},
    {EDQUOT, "Der Speicherplatz, der Ihnen zusteht, ist aufgebraucht."},
    {EACCES, "Es fehlt die Berechtigung für diese Datei oder diesen Ordner (keine Schreib- oder Leseberechtigung)."},
    {EPERM, "Es fehlt die Berechtigung für diese Datei oder diesen Ordner."},
    {EISDIR, "Der Name bezeichnet einen Ordner, keine Datei."},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner."},
    {ENOENT, "Die Datei oder der Ordner existiert nicht."},
    {EROFS, "Der Datenträger ist schreibgeschützt."},
    {ENAMETOOLONG, "Der Dateiname ist zu lang."},
    {EEXIST, "Eine Datei dieses Namens gibt es schon."},
    {EIO, "Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten."},
};

}  // namespace

std::string systemErrorText(int errorNumber)
{
    const char* text = "Der Vorgang ist am Betriebssystem gescheitert.";
    for (const SystemError& e : kSystemErrors)
        if (e.number == errorNumber) text = e.text;
    return std::string(text) + "\nTechnische Angabe: " + std::strerror(errorNumber) + " (" +
           std::to_string(errorNumber) + ")";
}

std::string describeError(const std::exception& e)
{
    // The person reads what happened; the kind of failure is for whoever looks into it.
    if (auto* own = dynamic_cast<const Error*>(&e))
        return std::string(own->what()) + "\nTechnische Angabe: " + own->className();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "Für diesen Vorgang ist nicht genug Arbeitsspeicher frei.\nTechnische Angabe: " + std::string(e.what());
    return "Ein unerwarteter Fehler ist aufgetreten.\nTechnische Angabe: " + std::string(e.what());
}

std::string guardedMessage(const std::string& title, const std::exception& e) { return title + describeError(e); }

}  // namespace common
