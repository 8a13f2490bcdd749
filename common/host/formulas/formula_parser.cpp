// The formula parser: one recursive-descent pass that computes while it reads.
//
//     expression := term (("+" | "-") term)*
//     term       := unary (("*" | "/") unary)*
//     unary      := ("+" | "-") unary | primary
//     primary    := number | "(" expression ")" | name "(" arguments ")" | reference
//     reference  := [sheet "!"] cell [":" cell]
//     cell       := ["$"] letters ["$"] digits
//
// A reference stays a reference until an operator or a function needs its value, so
// SUM sees whole ranges and a formula that is only a reference can tell a text cell.
// Whenever the outcome would be uncertain (an unknown function, a missing sheet, a
// precedent without a value) the reading stops with no value: the host never shows a
// figure that a spreadsheet program would compute differently.
#include "common/host/formulas/formula_parser.hpp"

#include "common/host/model/cell_address.hpp"
#include "common/host/formulas/quoted_text.hpp"

#include "common/locale_settings.hpp"
#include "common/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host::formula {

std::optional<ErrorValue> errorValueOf(std::string_view text)
{
    for (std::size_t i = 0; i < kErrorTexts.size(); ++i)
        if (kErrorTexts[i] == text) return static_cast<ErrorValue>(i);
    return std::nullopt;
}

double roundHalfAwayFromZero(double value, int decimals)
{
    // The common rounding first rounds the scaled value to 15 significant digits, so that
    // 2.675 (stored as 2.67499999...) rounds up; its text round trip is the costly part of
    // ROUND. That step moves the scaled value by less than 1e-14 of itself, so where the
    // value lies farther than that from the nearest half, rounding it directly gives the
    // same result.
    double scale = std::pow(10.0, decimals);
    double scaled = std::fabs(value * scale);
    if (scaled < 1e15 && std::fabs(scaled - (std::floor(scaled) + 0.5)) > scaled * 1e-14)
        return std::copysign(std::floor(scaled + 0.5) / scale, value) + 0.0;
    return common::roundHalfAwayFromZero(value, decimals);
}

namespace {

// Nesting levels (parentheses, signs, function calls and formulas reached through their
// precedents) that one evaluation may go deep: well under a megabyte of stack. Longer
// chains of precedents are computed from their deep end (cell_values.cpp); a formula
// nested deeper on its own has no value. The spreadsheet programs allow 64 nested
// functions, and the programs' own formulas nest four levels at most.
constexpr int kMaxNesting = 400;

// Counts one nesting level of an evaluation for as long as it lives.
class NestingLevel {
public:
    explicit NestingLevel(FormulaEvaluation& evaluation) : evaluation_(evaluation)
    {
        if (++evaluation_.nestingDepth > kMaxNesting) ++evaluation_.nestingCutoffs;
    }
    ~NestingLevel() { --evaluation_.nestingDepth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return evaluation_.nestingDepth > kMaxNesting; }

private:
    FormulaEvaluation& evaluation_;
};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of an unquoted sheet or function name; bytes from 0x80 are UTF-8 letters
// such as the umlauts of German sheet names.
bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (common::asciiUpper(a[i]) != common::asciiUpper(b[i])) return false;
    return true;
}

// A sheet name as written in a formula against a sheet's name, without regard to case as
// in the spreadsheet. A quoted name writes each quote twice.
bool writtenNameIs(std::string_view written, bool quoted, std::string_view name)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < written.size(); ++i, ++n) {
        if (n >= name.size() || common::asciiUpper(written[i]) != common::asciiUpper(name[n])) return false;
        if (quoted && written[i] == '\'') ++i;  // the second quote of the pair
    }
    return n == name.size();
}

/// A rectangle of cells on one sheet, corners ordered; no sheet while only checking shape.
struct Area {
    const Worksheet* sheet = nullptr;
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool singleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
};

/// What an expression stands for while it is read.
struct Operand {
    enum class Kind : std::uint8_t { Number, Error, Reference } kind = Kind::Number;
    double number = 0;
    ErrorValue error = ErrorValue::DivisionByZero;
    Area area;

    static Operand ofNumber(double n) { return {Kind::Number, n, {}, {}}; }
    static Operand ofError(ErrorValue e) { return {Kind::Error, 0, e, {}}; }
    static Operand ofArea(const Area& a) { return {Kind::Reference, 0, {}, a}; }
};

// nullopt: the formula has no value.
using Result = std::optional<Operand>;

// A finite number, or no value: overflow is an error value that the engine does not make.
Result finiteNumber(double n)
{
    if (!std::isfinite(n)) return std::nullopt;
    return Operand::ofNumber(n);
}

// The error values met by one operation. Spreadsheet programs agree on the result while
// one kind of error is met, but not on which wins when different kinds meet ("abc"+1/0):
// then the operation has no value.
class ErrorsMet {
public:
    void add(const Operand& operand)
    {
        if (operand.kind != Operand::Kind::Error) return;
        if (!first_)
            first_ = operand.error;
        else if (*first_ != operand.error)
            mixed_ = true;
    }
    bool any() const { return first_.has_value(); }
    Result result() const { return mixed_ ? std::nullopt : Result(Operand::ofError(*first_)); }

private:
    std::optional<ErrorValue> first_;
    bool mixed_ = false;
};

// The sum or difference of two numbers; where they cancel out up to the last bits of
// their binary form (0.1 + 0.2 - 0.3) the result is 0, as spreadsheet programs show it.
double cancellingSum(double a, double b)
{
    double sum = a + b;
    bool opposite = (a < 0 && b > 0) || (a > 0 && b < 0);
    if (opposite && std::fabs(sum) < std::fabs(a) * 0x1p-48) return 0;
    return sum;
}

class Parser {
public:
    Parser(std::string_view text, const Worksheet* sheet, FormulaEvaluation& evaluation)
        : text_(text), sheet_(sheet), evaluation_(evaluation)
    {
    }

    FormulaValue run()
    {
        NestingLevel level(evaluation_);
        if (level.tooDeep()) return {};
        Result result = expression();
        skipBlanks();
        if (!result || pos_ != text_.size()) return {};
        Result value = result->kind == Operand::Kind::Reference ? shownValue(result->area) : result;
        if (!value) return {};
        FormulaValue out;
        if (value->kind == Operand::Kind::Error) {
            out.kind = FormulaValue::Kind::Error;
            out.error = errorText(value->error);
        } else {
            out.kind = FormulaValue::Kind::Number;
            out.number = value->number + 0.0;  // no "-0"
        }
        return out;
    }

private:
    bool checkingShape() const { return sheet_ == nullptr; }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanks()
    {
        // Line breaks are allowed inside formulas; a blank between two references would
        // be the intersection operator, which then fails as an unexpected operand.
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    bool accept(char c)
    {
        skipBlanks();
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    Result expression()
    {
        Result left = term();
        while (left) {
            skipBlanks();
            char op = peek();
            if (op != '+' && op != '-') break;
            ++pos_;
            Result right = term();
            if (!right) return std::nullopt;
            left = arithmetic(*left, op, *right);
        }
        return left;
    }

    Result term()
    {
        Result left = unary();
        while (left) {
            skipBlanks();
            char op = peek();
            if (op != '*' && op != '/') break;
            ++pos_;
            Result right = unary();
            if (!right) return std::nullopt;
            left = arithmetic(*left, op, *right);
        }
        return left;
    }

    Result unary()
    {
        skipBlanks();
        char sign = peek();
        if (sign != '-' && sign != '+') return primary();
        ++pos_;
        NestingLevel level(evaluation_);
        if (level.tooDeep()) return std::nullopt;
        Result operand = unary();
        // A plus sign changes nothing, not even a reference into a value.
        if (!operand || sign == '+') return operand;
        Result value = scalar(*operand);
        if (!value || value->kind == Operand::Kind::Error) return value;
        return Operand::ofNumber(-value->number);
    }

    Result primary()
    {
        skipBlanks();
        char c = peek();
        if (c == '(') {
            ++pos_;
            NestingLevel level(evaluation_);
            if (level.tooDeep()) return std::nullopt;
            Result inner = expression();
            if (!inner || !accept(')')) return std::nullopt;
            return inner;
        }
        if (isDigit(c) || c == '.') return number();
        if (c == '$') return reference(sheet_);
        if (c == '\'') {
            const std::size_t close = closingQuote(text_, pos_);
            if (close == std::string_view::npos || close == pos_ + 1) return std::nullopt;
            std::string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            if (peek() != '!') return std::nullopt;
            ++pos_;
            return sheetReference(name, true);
        }
        if (!isNameChar(c)) return std::nullopt;
        std::size_t start = pos_;
        while (!atEnd() && isNameChar(text_[pos_])) ++pos_;
        std::string_view name = text_.substr(start, pos_ - start);
        if (peek() == '!') {
            ++pos_;
            return sheetReference(name, false);
        }
        if (peek() == '(') {
            ++pos_;
            return function(name);
        }
        pos_ = start;
        return reference(sheet_);
    }

    Result number()
    {
        std::size_t start = pos_;
        bool digits = false;
        while (isDigit(peek())) {
            ++pos_;
            digits = true;
        }
        if (peek() == '.') {
            ++pos_;
            while (isDigit(peek())) {
                ++pos_;
                digits = true;
            }
        }
        if (!digits) return std::nullopt;
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!isDigit(peek())) return std::nullopt;
            while (isDigit(peek())) ++pos_;
        }
        double value = 0;
        auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (ec != std::errc() || end != text_.data() + pos_) return std::nullopt;
        return finiteNumber(value);
    }

    Result sheetReference(std::string_view writtenName, bool quoted)
    {
        if (checkingShape()) return reference(nullptr);
        Workbook& book = sheet_->workbook();
        for (int i = 1; i <= book.sheetCount(); ++i) {
            const Worksheet& candidate = book.sheet(i);
            if (writtenNameIs(writtenName, quoted, candidate.name())) return reference(&candidate);
        }
        return std::nullopt;  // a sheet that is not there
    }

    // A cell or a range of cells on `target`.
    Result reference(const Worksheet* target)
    {
        Area area;
        area.sheet = target;
        if (!cell(area.firstRow, area.firstColumn)) return std::nullopt;
        area.lastRow = area.firstRow;
        area.lastColumn = area.firstColumn;
        if (peek() == ':') {
            ++pos_;
            if (!cell(area.lastRow, area.lastColumn)) return std::nullopt;
            if (area.firstRow > area.lastRow) std::swap(area.firstRow, area.lastRow);
            if (area.firstColumn > area.lastColumn) std::swap(area.firstColumn, area.lastColumn);
        }
        return Operand::ofArea(area);
    }

    // "$C$12", "c12", "AB$7": one cell address within the sheet's bounds.
    bool cell(int& row, int& column)
    {
        auto scanned = scanAddressPart(text_.substr(pos_));
        if (!scanned || !scanned->part.isCell()) return false;
        pos_ += scanned->length;
        row = scanned->part.row;
        column = scanned->part.column;
        // "A1B", "A1.5" and "A1(" are names of another kind.
        return !isNameChar(peek()) && peek() != '(' && peek() != '$' && peek() != '!';
    }

    Result function(std::string_view name)
    {
        NestingLevel level(evaluation_);
        if (level.tooDeep()) return std::nullopt;
        if (sameName(name, "SUM")) return sum();
        if (sameName(name, "ROUND")) return round();
        return std::nullopt;
    }

    // SUM(...): numbers and errors of its arguments; of references only number cells and
    // formulas count, text is left out as spreadsheets do. An error value is the result
    // when every argument has a value and no other kind of error is met. The numbers are
    // added plainly, one after the other.
    Result sum()
    {
        double total = 0;
        ErrorsMet errors;
        if (accept(')')) return std::nullopt;  // SUM() is not a formula
        do {
            Result argument = expression();
            if (!argument) return std::nullopt;
            if (argument->kind == Operand::Kind::Reference) {
                if (!addArea(argument->area, total, errors)) return std::nullopt;
            } else if (argument->kind == Operand::Kind::Error) {
                errors.add(*argument);
            } else {
                total += argument->number;
            }
        } while (accept(','));
        if (!accept(')')) return std::nullopt;
        if (errors.any()) return errors.result();
        return finiteNumber(total);
    }

    bool addArea(const Area& area, double& total, ErrorsMet& errors) const
    {
        if (checkingShape()) return true;
        const Worksheet& sheet = *area.sheet;
        int lastRow = std::min(area.lastRow, sheet.lastRow());
        for (int r = area.firstRow; r <= lastRow; ++r)
            for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
                const Cell* cell = sheet.cellAt(r, c);
                if (!cell) break;  // the row holds no cells further right
                if (cell->kind == CellKind::Number) {
                    total += cell->number;
                } else if (cell->kind == CellKind::Formula) {
                    std::uint64_t cutoffsBefore = evaluation_.nestingCutoffs;
                    FormulaValue v = sheet.formulaValue(r, c);
                    if (v.kind == FormulaValue::Kind::None) {
                        // A formula whose stored result is text reads as an operand all
                        // the same; as text it is left out. Any other has no value (and
                        // one cut short must not be computed a second time here).
                        if (evaluation_.nestingCutoffs != cutoffsBefore ||
                            sheet.operandValue(r, c).kind == FormulaValue::Kind::None)
                            return false;
                        continue;
                    }
                    Result value = fromFormulaValue(v);
                    if (!value) return false;
                    if (value->kind == Operand::Kind::Number)
                        total += value->number;
                    else
                        errors.add(*value);
                }
            }
        return true;
    }

    // ROUND(number, digits): half away from zero; digits are cut to a whole number, and
    // negative digits round to tens, hundreds and so on.
    Result round()
    {
        Result value = expression();
        if (!value || !accept(',')) return std::nullopt;
        Result digits = expression();
        if (!digits || !accept(')')) return std::nullopt;
        Result x = scalar(*value);
        Result d = scalar(*digits);
        if (!x || !d) return std::nullopt;
        ErrorsMet errors;
        errors.add(*x);
        errors.add(*d);
        if (errors.any()) return errors.result();
        double places = std::trunc(d->number);
        // Beyond this the power of ten leaves the range of doubles.
        if (places > 300 || places < -300) return std::nullopt;
        return finiteNumber(roundHalfAwayFromZero(x->number, static_cast<int>(places)));
    }

    Result arithmetic(const Operand& a, char op, const Operand& b) const
    {
        Result x = scalar(a);
        Result y = scalar(b);
        if (!x || !y) return std::nullopt;
        ErrorsMet errors;
        errors.add(*x);
        errors.add(*y);
        if (errors.any()) return errors.result();
        switch (op) {
        case '+': return finiteNumber(cancellingSum(x->number, y->number));
        case '-': return finiteNumber(cancellingSum(x->number, -y->number));
        case '*': return finiteNumber(x->number * y->number);
        default:
            if (y->number == 0) return Operand::ofError(ErrorValue::DivisionByZero);
            return finiteNumber(x->number / y->number);
        }
    }

    // The value of an operand where a single value is needed: a cell reads as an operand
    // (empty 0, numeric text its number, other text "#VALUE!"); a range has none here.
    Result scalar(const Operand& operand) const
    {
        if (operand.kind != Operand::Kind::Reference) return operand;
        const Area& area = operand.area;
        if (!area.singleCell()) return std::nullopt;
        if (checkingShape()) return Operand::ofNumber(0);
        return fromFormulaValue(area.sheet->operandValue(area.firstRow, area.firstColumn));
    }

    // A formula that is only a reference shows the cell as it is, so text, even text that
    // reads as a number, is no number the engine could give.
    Result shownValue(const Area& area) const
    {
        if (!area.singleCell()) return std::nullopt;
        if (checkingShape()) return Operand::ofNumber(0);
        const Cell* cell = area.sheet->cellAt(area.firstRow, area.firstColumn);
        if (!cell) return Operand::ofNumber(0);
        if (cell->kind == CellKind::Text) return std::nullopt;
        if (cell->kind == CellKind::Formula)
            return fromFormulaValue(area.sheet->formulaValue(area.firstRow, area.firstColumn));
        return scalar(Operand::ofArea(area));
    }

    static Result fromFormulaValue(const FormulaValue& v)
    {
        switch (v.kind) {
        case FormulaValue::Kind::Number: return Operand::ofNumber(v.number);
        case FormulaValue::Kind::Error:
            if (auto error = errorValueOf(v.error)) return Operand::ofError(*error);
            return std::nullopt;  // an error value the engine does not make
        case FormulaValue::Kind::None: return std::nullopt;
        }
        return std::nullopt;
    }

    std::string_view text_;
    const Worksheet* sheet_;
    FormulaEvaluation& evaluation_;
    std::size_t pos_ = 0;
};

}  // namespace

FormulaValue computeFormula(std::string_view formula, const Worksheet* sheet)
{
    if (!sheet) {
        FormulaEvaluation shapeCheck;  // reads no cell, so it nests only in itself
        return Parser(formula, nullptr, shapeCheck).run();
    }
    FormulaEvaluation& evaluation = sheet->workbook().evaluation();
    ++evaluation.computedFormulas;
    return Parser(formula, sheet, evaluation).run();
}

}  // namespace host::formula
