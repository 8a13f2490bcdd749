#include "web/run_folder.hpp"

#include "common/errors.hpp"
#include "common/temp_files.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace web {

RunFolder::RunFolder()
{
    // mkdtemp makes the folder with mode 0700 under a name nobody can guess or take first.
    std::string pattern = (std::filesystem::path(common::systemTempFolder()) / "lumvaro-web-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw common::EFileError("Der private Ordner für den Lauf kann nicht angelegt werden.\n" +
                                 common::systemErrorText(errno));
    path_ = name.data();
}

RunFolder::~RunFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace web
