#include "common/host/ods/ods_formulas.hpp"

#include "common/host/ods/ods_nodes.hpp"
#include "common/host/package/package_reading.hpp"
#include "common/host/formulas/quoted_text.hpp"
#include "common/host/model/workbook.hpp"

#include <vector>

namespace host {

using namespace ods;

namespace {

bool isNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

/// A sheet name must be quoted in a formula unless it reads as a plain name that cannot be
/// taken for a cell ("AB12").
bool needsQuotes(std::string_view name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return true;
    if (!std::all_of(name.begin(), name.end(), isNameByte)) return true;
    std::size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters]))) ++letters;
    return letters > 0 && letters <= 3 && letters < name.size() &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(letters), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string sheetPrefix(const std::string& first, const std::optional<std::string>& last)
{
    std::string name = first;
    bool quote = needsQuotes(first);
    if (last && !sameName(*last, first)) {  // a reference through several sheets
        name += ":" + *last;
        quote = quote || needsQuotes(*last);
    }
    if (!quote) return name + "!";
    std::string out = "'";
    for (char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'!";
}

/// What one side of a reference names: a cell ("$C$8"), a whole column ("C") or a whole row ("8").
enum class AddressKind { Cell, Column, Row };

struct ReferenceSide {
    std::optional<std::string> sheet;
    std::string address;
    AddressKind kind = AddressKind::Cell;
};

/// "$'Teil summen'.$B$2", ".A1", "Sheet1.C" as one side of a reference.
std::optional<ReferenceSide> parseReferenceSide(std::string_view text)
{
    ReferenceSide side;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;  // the sheet is fixed; Excel has no such mark
    if (i < text.size() && text[i] == '\'') {
        std::string name;
        for (++i;; ++i) {
            if (i >= text.size()) return std::nullopt;
            if (text[i] == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    name += '\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            name += text[i];
        }
        if (i >= text.size() || text[i] != '.') return std::nullopt;
        side.sheet = std::move(name);
        ++i;
    } else {
        std::size_t dot = text.rfind('.');
        if (dot == std::string_view::npos || dot < i) return std::nullopt;
        if (dot > i)
            side.sheet = std::string(text.substr(i, dot - i));
        else if (i > 0)
            return std::nullopt;  // "$.A1"
        i = dot + 1;
    }
    std::string_view address = text.substr(i);
    auto part = parseAddressPart(address);
    if (!part) return std::nullopt;
    side.kind = part->column == 0 ? AddressKind::Row : part->row == 0 ? AddressKind::Column : AddressKind::Cell;
    side.address.reserve(address.size());
    for (char c : address) side.address += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return side;
}

/// The inside of "[...]" in English syntax: "$Sheet.A1:.B2" -> "Sheet!A1:B2".
std::optional<std::string> englishReference(std::string_view inner)
{
    if (inner.find("#REF!") != std::string_view::npos) return "#REF!";
    std::vector<std::string_view> sides;
    bool inQuote = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\'') {
            inQuote = !inQuote;  // a doubled quote toggles twice
            // A quoted name followed by "#" is the address of another file.
            if (!inQuote && i + 1 < inner.size() && inner[i + 1] == '#') return std::nullopt;
        } else if (inner[i] == ':' && !inQuote) {
            sides.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (inQuote) return std::nullopt;
    sides.push_back(inner.substr(start));
    if (sides.size() > 2) return std::nullopt;
    auto first = parseReferenceSide(sides[0]);
    if (!first) return std::nullopt;
    std::string out;
    if (sides.size() == 1) {
        if (first->kind != AddressKind::Cell) return std::nullopt;
        if (first->sheet) out = sheetPrefix(*first->sheet, std::nullopt);
        return out + first->address;
    }
    auto second = parseReferenceSide(sides[1]);
    if (!second || second->kind != first->kind) return std::nullopt;
    if (second->sheet && !first->sheet) return std::nullopt;
    if (first->sheet) out = sheetPrefix(*first->sheet, second->sheet);
    return out + first->address + ":" + second->address;
}

/// A function's name as Excel knows it: LibreOffice marks Excel's newer functions with
/// "COM.MICROSOFT." and the older forms of some statistics with "LEGACY.".
std::string_view englishFunctionName(std::string_view name)
{
    for (std::string_view mark : {std::string_view("COM.MICROSOFT."), std::string_view("LEGACY.")})
        if (name.size() > mark.size() && sameName(name.substr(0, mark.size()), mark)) return name.substr(mark.size());
    return name;
}

}  // namespace

std::optional<std::string> englishFormula(std::string_view formula)
{
    std::string_view body = formula;
    std::size_t colon = formula.find(':');
    std::size_t equals = formula.find('=');
    if (colon != std::string_view::npos && (equals == std::string_view::npos || colon < equals)) {
        std::string_view syntax = formula.substr(0, colon);
        body = formula.substr(colon + 1);
        if (syntax == "msoxl") {  // written in Excel's syntax already
            if (trimmed(body).empty()) return std::nullopt;
            return body.front() == '=' ? std::string(body) : "=" + std::string(body);
        }
        if (syntax != "of" && syntax != "oooc") return std::nullopt;
    }
    if (!body.empty() && body.front() == '=') body.remove_prefix(1);
    if (trimmed(body).empty()) return std::nullopt;

    std::string out = "=";
    out.reserve(body.size() + 1);
    bool inArray = false;
    std::size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '"') {  // a text, with "" for a quote in both syntaxes
            const std::size_t j = closingQuote(body, i);
            if (j == std::string_view::npos) return std::nullopt;
            out.append(body.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        if (c == '[') {
            std::size_t j = i + 1;
            bool inQuote = false;
            while (j < body.size() && (inQuote || body[j] != ']')) {
                if (body[j] == '\'') inQuote = !inQuote;
                ++j;
            }
            if (j >= body.size()) return std::nullopt;
            auto reference = englishReference(body.substr(i + 1, j - i - 1));
            if (!reference) return std::nullopt;
            out += *reference;
            i = j + 1;
            continue;
        }
        if (isNameByte(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '.') {
            std::size_t j = i;
            while (j < body.size() && isNameByte(body[j])) ++j;
            std::string_view word = body.substr(i, j - i);
            out += j < body.size() && body[j] == '(' ? englishFunctionName(word) : word;
            i = j;
            continue;
        }
        switch (c) {
        case '{':
            inArray = true;
            out += c;
            break;
        case '}':
            inArray = false;
            out += c;
            break;
        case ';': out += ','; break;                // arguments, and columns of an array
        case '|': out += inArray ? ';' : c; break;  // rows of an array
        case '~': out += ','; break;                // union of references
        case '!': out += ' '; break;                // intersection of references
        default: out += c; break;
        }
        ++i;
    }
    return out;
}

}  // namespace host
