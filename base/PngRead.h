#pragma once
// One libpng read over bytes in memory, shared by the two PNG readers (the icon library's and the
// image-format library's).
//
// libpng would print its errors and warnings on standard error; here its error and warning callbacks keep
// them as text instead, so a damaged file costs a failure text, never a line on the terminal. A PngRead owns
// libpng's read and info structures and frees them however the read ended; it borrows the bytes, which must
// outlive it. libpng reports errors with longjmp, which skips destructors: the caller keeps each setjmp in a
// small function that holds no C++ object with a destructor. One thread at a time.
//
// The read takes only what a picture needs: the header, the palette, the transparency and the image data.
// Every other chunk (text, colour profiles, ancillary chunks libpng does not know) is skipped unread, as
// libpng reads a text chunk into a buffer of the size its header claims, cleared in full before a byte is
// read: a file of a few hundred bytes claiming a gigabyte of text cost a gigabyte and seconds. A chunk
// libpng still allocates for is held to kMaxPngChunkBytes, and images wider or taller than the reader's
// limit stop at the header.

#include "base/ByteReader.h"

#include <png.h>

#include <cstddef>
#include <cstdint>

#include <string>

namespace zelicon {

// The largest chunk libpng may allocate for (the palette and transparency need a kilobyte; image data is
// streamed, not held).
constexpr std::size_t kMaxPngChunkBytes = 1024 * 1024;

class PngRead {
public:
    // `maxSide`: the widest and tallest image the reader takes (libpng's own limit otherwise).
    PngRead(ByteView file, std::uint32_t maxSide);
    ~PngRead();
    PngRead(const PngRead &) = delete;
    PngRead &operator=(const PngRead &) = delete;

    // False when libpng could not make its structures (out of memory).
    bool ready() const { return m_png && m_info; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

    // What libpng said, for the failure text: its error, then its warnings ("libpng: …; warning: …").
    // Empty when it said nothing.
    std::string failureText() const;

private:
    [[noreturn]] static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);
    static void readBytes(png_structp png, png_bytep out, png_size_t count);

    ByteReader m_source;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    std::string m_error;
    std::string m_warnings;
};

} // namespace zelicon
