// Failures of a guarded step. A step reports "title\n\n" + className() + " : " + what(),
// so the class names are chosen to read well in such a line.
#pragma once

#include <stdexcept>
#include <string>

namespace common {

/// Base of every failure that a message box reports by class name and text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// The name that stands before " : " in a message.
    virtual const char* className() const noexcept { return "Exception"; }
};

/// A number or date that does not convert.
class EConvertError : public Error {
public:
    using Error::Error;
    const char* className() const noexcept override { return "EConvertError"; }
};

/// A spreadsheet operation that the host cannot carry out.
class EHostError : public Error {
public:
    using Error::Error;
    const char* className() const noexcept override { return "EHostError"; }
};

/// A GAEB DA XML document that cannot be read as the reader expects.
class EXmlError : public Error {
public:
    using Error::Error;
    const char* className() const noexcept override { return "EXmlError"; }
};

/// A file that cannot be opened, read, written or created.
class EFileError : public Error {
public:
    using Error::Error;
    const char* className() const noexcept override { return "EFileError"; }
};

/// What the system's error number means, in German, with the system's own words after
/// "Technische Angabe:". The cases a user meets with files get their own sentence.
///
///     systemErrorText(ENOSPC)  // "Auf dem Datenträger ist kein Platz mehr frei.\nTechnische Angabe: ..."
std::string systemErrorText(int errorNumber);

/// The text of any exception, with its kind after "Technische Angabe:" on a line of its
/// own: "Der Tabellenname ... ist bereits vergeben\nTechnische Angabe: EHostError". A foreign
/// exception says that an unexpected error happened and gives its own words there.
std::string describeError(const std::exception& e);

/// A guarded step's message: title (ending in its own line breaks) + the described error.
///
///     guardedMessage("Prozedur sa2\n\n", e)  // "Prozedur sa2\n\n...\nTechnische Angabe: EHostError"
std::string guardedMessage(const std::string& title, const std::exception& e);

}  // namespace common
