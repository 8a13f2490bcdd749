// The number formats of an .ods file's cells: a cell style names a data style (a
// number:number-style and its kin), which says how many decimals and whether digits are
// grouped; that becomes the host's locale-free format code.
#pragma once

#include "common/host/ods/ods_nodes.hpp"
#include "common/host/ods/ods_package.hpp"
#include "common/host/model/workbook.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace host::ods {

/// Cell styles and data styles by name: the automatic ones of content.xml, then the named
/// ones of styles.xml, which is read only when a name leads there.
class StyleBook {
public:
    StyleBook(Package& package, pugi::xml_node contentRoot, const Names& contentNames, Workbook& book);
    ~StyleBook();
    StyleBook(const StyleBook&) = delete;
    StyleBook& operator=(const StyleBook&) = delete;

    /// The host style of a cell style, 0 when it sets no number format.
    std::uint32_t hostStyle(std::string_view name);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host::ods
