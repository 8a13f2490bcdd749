#include "converter/gaeb2000/text_cleaning.hpp"

namespace converter::gaeb2000 {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (true) {
        std::size_t at = text.find(from, i);
        if (at == std::string_view::npos) break;
        out.append(text.substr(i, at - i));
        out.append(to);
        i = at + from.size();
    }
    out.append(text.substr(i));
    return out;
}

std::string removePictures(std::string_view text)
{
    static constexpr std::string_view kPicture = "{\\pict";
    std::string current(text);
    // Removing one group can join two pieces into a new "{\pict"; another pass takes it.
    while (current.find(kPicture) != std::string::npos) {
        std::string out;
        out.reserve(current.size());
        std::size_t i = 0;
        while (true) {
            std::size_t at = current.find(kPicture, i);
            if (at == std::string::npos) break;
            out.append(current, i, at - i);
            long depth = 0;
            std::size_t end = current.size();
            for (std::size_t k = at; k < current.size(); ++k) {
                if (current[k] == '{')
                    ++depth;
                else if (current[k] == '}' && --depth == 0) {
                    end = k + 1;
                    break;
                }
            }
            i = end;
        }
        out.append(current, std::min(i, current.size()), std::string::npos);
        current = std::move(out);
    }
    return current;
}

std::string removeTabs(std::string_view text) { return replaceAll(replaceAll(text, "\\tab", ""), "\t", ""); }

namespace {

/// Deletes "TB61" to "TB80" (or "Feld61" to "Feld80"), one number after the other, as a
/// deletion may join a new token for a later number. A text without the prefix holds
/// none of them and is left alone: most long texts, whose 40 copies were half the
/// cleaning's time.
void removeNumberedTokens(std::string& text, const std::string& prefix)
{
    if (text.find(prefix) == std::string::npos) return;
    for (int n = 61; n <= 80; ++n) text = replaceAll(text, prefix + std::to_string(n), "");
}

}  // namespace

std::string cleanLongText(std::string t)
{
    // Each step copies the text only when it finds something to remove: most long texts
    // hold no picture and no tab.
    if (t.find("{\\pict") != std::string::npos) t = removePictures(t);
    std::size_t lead = 0;
    while (t.compare(lead, 2, "\r\n") == 0) lead += 2;
    t.erase(0, lead);
    if (t.find("\\tab") != std::string::npos || t.find('\t') != std::string::npos) t = removeTabs(t);
    removeNumberedTokens(t, "TB");
    removeNumberedTokens(t, "Feld");
    if (t.find("&#") != std::string::npos) {
        t = replaceAll(t, "&#91;", "[");
        t = replaceAll(t, "&#93;", "]");
        t = replaceAll(t, "&#128;", "Euro");
    }
    return t;
}

}  // namespace converter::gaeb2000
