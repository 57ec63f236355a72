#pragma once

// Places a byte string (with its terminator) at the very end of a readable page that is followed
// by an inaccessible one, so a reader that looks past the terminator faults at once.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace qztest {

class GuardedText {
public:
    explicit GuardedText(const std::string& bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        if (bytes.size() + 1 > page) throw std::length_error("text longer than a page");
        m_Size = 2 * page;
        void* mem = mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED) throw std::runtime_error("mmap failed");
        m_Base = static_cast<char*>(mem);
        mprotect(m_Base + page, page, PROT_NONE);
        m_Text = m_Base + page - (bytes.size() + 1);
        std::memcpy(m_Text, bytes.c_str(), bytes.size() + 1);
    }
    ~GuardedText() { munmap(m_Base, m_Size); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const char* c_str() const { return m_Text; }
    // Start of the readable room that ends with the text (for writers given a size).
    char* end() const { return m_Text; }

private:
    char* m_Base = nullptr;
    size_t m_Size = 0;
    char* m_Text = nullptr;
};

}  // namespace qztest
