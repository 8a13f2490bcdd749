/*
 * Turns the number formats of an .ods file's cell styles into the host's format codes and interns
 * each result as a host style. Impl indexes the automatic styles of content.xml when it is built,
 * and parses styles.xml only the first time a lookup reaches the named styles. hostStyle caches by
 * style name. numberFormatOf follows a cell style's parent chain up to the first data-style-name,
 * and formatCode builds the code from that data style's digits element. formatCode adds a positive
 * section when the style maps value()>=0 to another style, and digitsCode renders one number or
 * scientific-number element.
 */
#include "common/host/ods/ods_styles.hpp"

#include <optional>
#include <string>
#include <unordered_map>

namespace host::ods {

namespace {

/// The digits of a number:number (or number:scientific-number) element as a format code:
/// decimal-places, min-decimal-places, min-integer-digits and grouping.
///
///     decimal-places 2, min-integer-digits 1, grouping  ->  "#,##0.00"
///     min-integer-digits 1 alone                       ->  "General"
std::string digitsCode(pugi::xml_node number, const Names& ns, bool scientific)
{
    // A missing attribute gives nullopt, so callers can tell it apart from 0. An unparsable one
    // counts as 0, and every value is clamped to 0..kMaxDigits.
    auto count = [&](std::string_view name) -> std::optional<long long> {
        pugi::xml_attribute a = attr(number, ns.number, name);
        if (!a) a = attr(number, ns.loext, name);  // older LibreOffice kept some of them there
        if (!a) return std::nullopt;
        return std::clamp<long long>(toInteger(a.value()).value_or(0), 0, kMaxDigits);
    };
    std::string_view groupingText = attrText(number, ns.number, "grouping");
    bool grouping = groupingText == "true" || groupingText == "1";
    long long minInteger = count("min-integer-digits").value_or(1);
    std::optional<long long> decimals = count("decimal-places");
    // Nothing beyond the defaults (no decimals, no grouping, at most one integer digit) leaves the
    // host's own "General".
    if (!decimals && !scientific && !grouping && minInteger <= 1) return "General";
    // Missing decimal-places gives 2 for scientific and 10 otherwise. Grouping alone thus yields
    // "#,##0.##########", because min-decimal-places then defaults to 0.
    long long places = decimals.value_or(scientific ? 2 : 10);
    // Without min-decimal-places every decimal shows; with it, the rest only when not 0.
    long long minPlaces = std::min(count("min-decimal-places").value_or(decimals ? places : 0), places);

    std::string code;
    if (scientific) {
        code.assign(static_cast<std::size_t>(std::max(1LL, minInteger)), '0');
    } else {
        // Grouping needs at least four digit positions so the comma can sit before the last three.
        // For example, min-integer-digits 1 gives "###0" and then "#,##0".
        long long width = grouping ? std::max(minInteger, 4LL) : std::max(minInteger, 1LL);
        code.assign(static_cast<std::size_t>(width - minInteger), '#');
        code.append(static_cast<std::size_t>(minInteger), '0');
        if (grouping) code.insert(code.size() - 3, 1, ',');
    }
    if (places > 0) {
        code += '.';
        // Required decimals first, optional ones after: decimal-places 3 with min-decimal-places 1
        // gives ".0##".
        code.append(static_cast<std::size_t>(minPlaces), '0');
        code.append(static_cast<std::size_t>(places - minPlaces), '#');
    }
    if (scientific) {
        // The exponent width is clamped to 1..4 and defaults to 2. A bare scientific-number
        // therefore gives "0.##E+00".
        long long exponent = std::clamp<long long>(count("min-exponent-digits").value_or(2), 1, 4);
        code += "E+" + std::string(static_cast<std::size_t>(exponent), '0');
    }
    return code;
}

}  // namespace

class StyleBook::Impl {
public:
    Impl(Package& package, pugi::xml_node contentRoot, const Names& contentNames, Workbook& book)
        : package_(package), book_(book)
    {
        // Only content.xml's automatic styles are indexed here; named_ stays empty until
        // namedStyles runs.
        index(child(contentRoot, contentNames.office, "automatic-styles"), contentNames, automatic_, false);
    }

    /// The host style of a cell style, 0 when it sets no number format.
    std::uint32_t hostStyle(std::string_view name)
    {
        // An empty name maps to 0 without touching the cache.
        if (name.empty()) return 0;
        std::string key(name);
        // Each cell style name is interned once, so all cells using it share one host style index.
        if (auto it = hostStyles_.find(key); it != hostStyles_.end()) return it->second;
        CellStyle style;
        style.numberFormat = numberFormatOf(name);
        std::uint32_t index = book_.internStyle(style);
        hostStyles_.emplace(std::move(key), index);
        return index;
    }

private:
    // node points into a parsed document that must outlive the entry; names holds that document's
    // prefixes.
    struct Entry {
        pugi::xml_node node;
        const Names* names;
        bool inStylesXml;  // its references lead only to styles.xml
    };
    struct Index {
        std::unordered_map<std::string, Entry> cellStyles;
        std::unordered_map<std::string, Entry> dataStyles;
    };

    // emplace keeps the first of duplicate names. Cell styles count only with family table-cell,
    // and any element whose name starts with the number prefix is taken as a data style.
    static void index(pugi::xml_node styles, const Names& ns, Index& into, bool inStylesXml)
    {
        for (pugi::xml_node s = styles.first_child(); s; s = s.next_sibling()) {
            if (s.type() != pugi::node_element) continue;
            std::string name(attrText(s, ns.style, "name"));
            if (name.empty()) continue;
            if (named(s, ns.style, "style")) {
                if (attrText(s, ns.style, "family") == "table-cell")
                    into.cellStyles.emplace(name, Entry{s, &ns, inStylesXml});
            } else if (std::string_view(s.name()).rfind(ns.number, 0) == 0) {
                into.dataStyles.emplace(name, Entry{s, &ns, inStylesXml});
            }
        }
    }

    Index& namedStyles()
    {
        // Loads at most once; without a styles.xml part, named_ stays empty and every named lookup
        // misses.
        if (!namedLoaded_) {
            namedLoaded_ = true;
            if (package_.contains("styles.xml")) {
                // Kept in a member because the indexed entries hold nodes inside this document;
                // its charge stays on the budget until the StyleBook is destroyed.
                stylesXml_ = package_.xml("styles.xml");
                stylesNames_.emplace(stylesXml_->root());
                index(child(stylesXml_->root(), stylesNames_->office, "styles"), *stylesNames_, named_, true);
            }
        }
        return named_;
    }

    /// A style by name as a style of content.xml sees them (its own automatic styles, then
    /// the named ones), or as one of styles.xml does (the named ones only).
    std::optional<Entry> find(std::unordered_map<std::string, Entry> Index::*map, std::string_view name,
                              bool fromStylesXml)
    {
        std::string key(name);
        // A style from styles.xml cannot refer to content.xml's automatic styles, so that map is
        // skipped.
        if (!fromStylesXml)
            if (auto it = (automatic_.*map).find(key); it != (automatic_.*map).end()) return it->second;
        Index& n = namedStyles();
        if (auto it = (n.*map).find(key); it != (n.*map).end()) return it->second;
        return std::nullopt;
    }

    /// The format code of a cell style: its data style's, else its parent's.
    std::optional<std::string> numberFormatOf(std::string_view name)
    {
        bool fromStylesXml = false;
        // The depth bound ends a cycle of parent-style-name references with nullopt.
        for (int depth = 0; depth < kMaxNesting; ++depth) {
            auto style = find(&Index::cellStyles, name, fromStylesXml);
            if (!style) return std::nullopt;
            // Once the chain reaches styles.xml, later lookups skip the automatic styles.
            fromStylesXml = style->inStylesXml;
            const Names& ns = *style->names;
            if (pugi::xml_attribute data = attr(style->node, ns.style, "data-style-name")) {
                auto dataStyle = find(&Index::dataStyles, data.value(), fromStylesXml);
                // An unresolved data style ends the search; the parents are not consulted then.
                return dataStyle ? formatCode(*dataStyle, 0) : std::nullopt;
            }
            name = attrText(style->node, ns.style, "parent-style-name");
            if (name.empty()) return std::nullopt;
        }
        return std::nullopt;
    }

    /// A data style as a format code. A style with a negative part maps the other values to
    /// a style of their own ("value()>=0"); the code then gets a negative section only
    /// where the minus sign is not simply put before the digits.
    std::optional<std::string> formatCode(const Entry& style, int depth)
    {
        const Names& ns = *style.names;
        std::string_view kind = std::string_view(style.node.name()).substr(ns.number.size());
        if (kind == "text-style") return "@";
        if (kind != "number-style" && kind != "currency-style" && kind != "percentage-style")
            return std::nullopt;  // dates, times and truth values come as text

        std::optional<std::string> own;
        // A text part before the digits containing "(" marks negatives shown in parentheses.
        bool parentheses = false, seenDigits = false;
        for (pugi::xml_node part = style.node.first_child(); part; part = part.next_sibling()) {
            if (named(part, ns.number, "number"))
                own = digitsCode(part, ns, false), seenDigits = true;
            else if (named(part, ns.number, "scientific-number"))
                own = digitsCode(part, ns, true), seenDigits = true;
            else if (named(part, ns.number, "fraction"))
                own = "General", seenDigits = true;
            else if (named(part, ns.number, "text") && !seenDigits &&
                     std::string_view(part.text().get()).find('(') != std::string_view::npos)
                parentheses = true;
        }
        if (own && kind == "percentage-style" && *own != "General") *own += '%';

        std::optional<std::string> positive;
        // Maps are followed only from the outermost style, so a mapped style's own maps are
        // ignored and recursion stops at depth 1.
        if (depth == 0) {
            for (pugi::xml_node map = child(style.node, ns.style, "map"); map; map = map.next_sibling()) {
                if (!named(map, ns.style, "map")) continue;
                std::string condition;
                // Blanks are dropped so "value() >= 0" matches too.
                for (char c : std::string_view(attrText(map, ns.style, "condition")))
                    if (!std::isspace(static_cast<unsigned char>(c))) condition += c;
                if (condition != "value()>=0" && condition != "value()>0") continue;
                // When several maps match, the last one wins.
                if (auto mapped =
                        find(&Index::dataStyles, attrText(map, ns.style, "apply-style-name"), style.inStylesXml))
                    positive = formatCode(*mapped, depth + 1);
            }
        }
        // Worked cases: positive "0.00", own "0.00" gives "0.00"; own "0" gives "0.00;-0"; with
        // parentheses and own "0.00", it gives "0.00;(0.00)".
        if (!positive) return own;
        if (!own || *positive == "General") return positive;
        if (parentheses) return *positive + ";(" + *own + ")";
        return *own == *positive ? *positive : *positive + ";-" + *own;
    }

    Package& package_;
    Workbook& book_;
    Index automatic_;
    Index named_;
    bool namedLoaded_ = false;
    std::unique_ptr<Xml> stylesXml_;
    std::optional<Names> stylesNames_;
    std::unordered_map<std::string, std::uint32_t> hostStyles_;
};

// Building it indexes content.xml's automatic styles immediately.
StyleBook::StyleBook(Package& package, pugi::xml_node contentRoot, const Names& contentNames, Workbook& book)
    : impl_(std::make_unique<Impl>(package, contentRoot, contentNames, book))
{
}

StyleBook::~StyleBook() = default;

std::uint32_t StyleBook::hostStyle(std::string_view name) { return impl_->hostStyle(name); }

}  // namespace host::ods
