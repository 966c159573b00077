#include "platform/rtl/Encoding.h"

#include "platform/rtl/Exception.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One iconv descriptor per thread and direction, reset before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Exception(std::string("iconv: no conversion from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts; on an unconvertible input, calls onError(in, left, out) which must advance the input.
    template <class OnError> std::string Run(std::string_view in, OnError onError) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[1024];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                onError(src, left, out);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t Utf8SeqLen(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n > left)
        return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

std::string Utf8ToWin1252(std::string_view utf8) {
    thread_local Converter conv("WINDOWS-1252", "UTF-8");
    return conv.Run(utf8, [](char*& src, size_t& left, std::string& out) {
        size_t n = Utf8SeqLen(src, left);
        unsigned char b0 = static_cast<unsigned char>(src[0]);
        unsigned char b1 = n == 2 ? static_cast<unsigned char>(src[1]) : 0;
        unsigned cp = n == 2 ? ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu) : 0;
        // the five code points that 1252 leaves unassigned go back to their byte
        if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D)
            out += static_cast<char>(cp);
        else
            out += '?';
        src += n;
        left -= n;
    });
}

std::string Win1252ToUtf8(std::string_view bytes) {
    thread_local Converter conv("UTF-8", "WINDOWS-1252");
    return conv.Run(bytes, [](char*& src, size_t& left, std::string& out) {
        // 0x81, 0x8D, 0x8F, 0x90, 0x9D have no character in 1252
        unsigned char c = static_cast<unsigned char>(*src);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        ++src;
        --left;
    });
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = Utf8SeqLen(s.data() + i, s.size() - i);
        if (n == 1)
            return false;
        i += n;
    }
    return true;
}
