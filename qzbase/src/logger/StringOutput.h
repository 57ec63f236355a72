#pragma once

// An output stream that appends to a std::string, so encoders written against std::ostream
// can fill a reused buffer without a string stream's copies.

#include <ostream>
#include <streambuf>
#include <string>

namespace qz {
namespace base {
namespace log {
namespace detail {

class StringAppendBuf : public std::streambuf {
public:
    explicit StringAppendBuf(std::string& out) : m_Out(out) {}

protected:
    int_type overflow(int_type character) override {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            m_Out.push_back(traits_type::to_char_type(character));
        }
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        m_Out.append(data, std::size_t(count));
        return count;
    }

private:
    std::string& m_Out;
};

class StringOutput : public std::ostream {
public:
    explicit StringOutput(std::string& out) : std::ostream(nullptr), m_Buffer(out) {
        rdbuf(&m_Buffer);
    }

private:
    StringAppendBuf m_Buffer;
};

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
