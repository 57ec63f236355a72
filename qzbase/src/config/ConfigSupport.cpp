#include "ConfigSupport.h"

#include <cctype>

namespace qz {
namespace base {
namespace config {
namespace detail {

const std::string UTF8_BOM("\xEF\xBB\xBF");

std::string substitute(const std::string& text, const std::string& open, const std::string& close,
                       const std::function<std::string(const std::string&)>& resolve) {
    std::string out = text;
    if (open.empty() || close.empty()) {
        return out;
    }
    std::size_t position = 0;
    while (position < out.size()) {
        const std::size_t begin = out.find(open, position);
        if (begin == std::string::npos) {
            break;
        }
        const std::size_t nameBegin = begin + open.size();
        const std::size_t end = out.find(close, nameBegin);
        if (end == std::string::npos) {
            break;
        }
        if (open == close && open.size() == 1 && end == nameBegin) {
            out.erase(begin, 1);
            position = begin + 1;
            continue;
        }
        const std::string value = resolve(out.substr(nameBegin, end - nameBegin));
        out.replace(begin, end + close.size() - begin, value);
        position = begin + value.size();
    }
    return out;
}

void split(const std::string& text, const std::string& separator, std::vector<std::string>& out,
           bool skipEmpty, const char* trimSet) {
    out.clear();
    auto keep = [&](std::string piece) {
        if (piece.empty() && skipEmpty) {
            return;
        }
        if (trimSet) {
            trim(piece, trimSet);
        }
        out.push_back(std::move(piece));
    };
    if (separator.empty()) {
        keep(text);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            keep(text.substr(start));
            return;
        }
        keep(text.substr(start, found - start));
        start = found + separator.size();
    }
}

void trimLeft(std::string& text, const char* set) {
    if (set) {
        text.erase(0, text.find_first_not_of(set));
    }
}

void trimRight(std::string& text, const char* set) {
    if (set) {
        const std::size_t last = text.find_last_not_of(set);
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
}

void trim(std::string& text, const char* set) {
    trimRight(text, set);
    trimLeft(text, set);
}

std::string toLower(const std::string& text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::recursive_mutex& valueCacheMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
