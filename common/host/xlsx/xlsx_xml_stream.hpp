// A part of an .xlsx package read as a stream of XML nodes, for the parts that grow with
// the bill: a sheet of a million rows and its shared strings. The stream holds the node it
// is on and the part's bytes as they inflate, never the whole document, so a read takes
// the memory of what it keeps, not of the XML it passes.
//
//     XmlStream xml(zip, "xl/worksheets/sheet1.xml");    // on the root element
//     if (xml.name() != "worksheet") fail("...");
//     for (int sheet = xml.depth(); xml.nextChild(sheet);)
//         if (xml.name() == "sheetData") ...            // then the rows, the same way
//     xml.attribute("r")                                 // "8" on <row r="8">, nothing when absent
//     xml.finish();                                      // the rest of the part checked
//
// Elements and attributes are named by their local names, as in xlsx_nodes.hpp: writers
// differ in namespace prefixes. Entities are never expanded and nothing is loaded from
// outside the part: no DTD, no network. A reference to an entity reads as nothing; entities
// that refer to entities are refused by the parser as a loop.
#pragma once

#include "common/host/package/zip_archive.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct _xmlTextReader;

namespace host::xlsx {

class XmlStream {
public:
    /// Opens `part` and moves to its root element. Fails (ReadFailure, ZipError) when the
    /// part is missing, no well-formed XML (an empty part is none) or larger than the
    /// archive's limits.
    XmlStream(ZipArchive& zip, const std::string& part);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    /// The local name of the element the stream is on ("row" for <x:row>).
    std::string_view name() const;
    /// How deep the element the stream is on lies: 0 for the root.
    int depth() const;

    /// Moves to the next element directly inside the element at `parentDepth` that the
    /// stream is on or inside; false at that element's end. What lies deeper is passed
    /// over, so a loop reads the children it wants and skips the rest:
    ///
    ///     for (int row = xml.depth(); xml.nextChild(row);) if (xml.name() == "c") ...
    bool nextChild(int parentDepth);

    /// The value of the element's attribute of this local name; nothing when it has none.
    /// Valid until the stream moves, or for a value in pieces around an entity reference,
    /// until the next such value is asked for.
    std::optional<std::string_view> attribute(std::string_view localName);
    std::string_view attributeText(std::string_view localName) { return attribute(localName).value_or(""); }

    /// Appends the text directly inside the element (its text and CDATA, whitespace
    /// included) to `into` and moves to the element's end. False, with the stream left
    /// inside the element, as soon as `into` holds more than `limit` bytes: the parser holds
    /// one piece of text to 10 MB, not the number of pieces.
    [[nodiscard]] bool appendText(std::string& into, std::size_t limit);

    /// Reads the part to its end, so that a fault after the last element that matters
    /// (broken XML, a damaged or oversized part) still refuses the file.
    void finish();

private:
    /// The next node; false at the end of the part. Throws for broken XML and for what the
    /// archive reports.
    bool advance();
    [[noreturn]] void failed();
    friend struct XmlStreamCallbacks;  // where the parser asks for bytes and reports faults

    struct FreeReader {
        void operator()(_xmlTextReader* reader) const;
    };

    ZipPartReader part_;
    std::unique_ptr<_xmlTextReader, FreeReader> reader_;  // freed also when the constructor fails
    std::exception_ptr partFailure_;                      // thrown where the parser called readPart
    std::string error_;                                   // the parser's first complaint
    int errorLevel_ = 0;
    std::string scratch_;  // an attribute value made of several pieces
};

}  // namespace host::xlsx
