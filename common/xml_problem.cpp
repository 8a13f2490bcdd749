/*
 * Turns a failed pugixml parse result into one German sentence for the user. The fixed table
 * kProblems pairs each parse status with its German text. xmlProblem looks up the result's status
 * there, falls back to a general sentence when none matches, and appends the byte offset and
 * pugixml's own description.
 */
#include "common/xml_problem.hpp"

namespace common {

namespace {

struct ProblemText {
    pugi::xml_parse_status status;
    const char* german;
};

// Each status appears once, so at most one entry matches in the loop below.
constexpr ProblemText kProblems[] = {
    {pugi::status_file_not_found, "Die Datei wurde nicht gefunden"},
    {pugi::status_io_error, "Die Datei kann nicht gelesen werden"},
    {pugi::status_out_of_memory, "Für das Lesen ist nicht genug Speicher frei"},
    {pugi::status_internal_error, "Der XML-Leser ist auf einen internen Fehler gestoßen"},
    {pugi::status_unrecognized_tag, "Nach einem „<“ steht kein gültiges Element"},
    {pugi::status_bad_pi, "Eine Verarbeitungsanweisung („<?…?>“) ist fehlerhaft"},
    {pugi::status_bad_comment, "Ein Kommentar ist fehlerhaft oder nicht abgeschlossen"},
    {pugi::status_bad_cdata, "Ein CDATA-Abschnitt ist fehlerhaft oder nicht abgeschlossen"},
    {pugi::status_bad_doctype, "Die Dokumenttyp-Angabe („<!DOCTYPE“) ist fehlerhaft"},
    {pugi::status_bad_pcdata, "Ein Text zwischen den Elementen ist fehlerhaft"},
    {pugi::status_bad_start_element, "Ein Start-Tag ist fehlerhaft oder nicht abgeschlossen"},
    {pugi::status_bad_attribute, "Ein Attribut ist fehlerhaft (Name, „=“ oder Anführungszeichen)"},
    {pugi::status_bad_end_element, "Ein End-Tag ist fehlerhaft"},
    {pugi::status_end_element_mismatch, "Start- und End-Tag passen nicht zusammen, oder die Datei endet vorzeitig"},
    {pugi::status_append_invalid_root, "Das Dokument hat keinen gültigen Wurzelknoten"},
    {pugi::status_no_document_element, "Die Datei enthält kein Element"},
};

}  // namespace

std::string xmlProblem(const pugi::xml_parse_result& result)
{
    // Kept when the status is not in the table, such as status_ok.
    std::string german = "Die Datei ist kein wohlgeformtes XML";
    for (const ProblemText& p : kProblems)
        if (p.status == result.status) german = p.german;
    // E.g. status_end_element_mismatch at offset 57 gives "Start- und End-Tag passen nicht
    // zusammen, oder die Datei endet vorzeitig (bei Byte 57).", then a newline and the technical
    // line.
    return german + " (bei Byte " + std::to_string(result.offset) + ").\nTechnische Angabe: " + result.description();
}

}  // namespace common
