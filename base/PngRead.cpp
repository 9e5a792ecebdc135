#include "base/PngRead.h"

namespace zelicon {

namespace {

// A damaged file can make libpng warn once per chunk: the text keeps the first few.
constexpr std::size_t kMaxWarningText = 512;

} // namespace

PngRead::PngRead(ByteView file, std::uint32_t maxSide) : m_source(file)
{
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (!m_png)
        return;
    m_info = png_create_info_struct(m_png);
    png_set_read_fn(m_png, &m_source, readBytes);
    // A negative count names every chunk libpng knows besides the header, palette, transparency, image
    // data and end, and every chunk it does not know: all are skipped as they are read past.
    png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(m_png, kMaxPngChunkBytes);
    png_set_user_limits(m_png, maxSide, maxSide);
}

PngRead::~PngRead() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }

std::string PngRead::failureText() const
{
    if (m_error.empty() && m_warnings.empty())
        return {};
    std::string text = "libpng: " + (m_error.empty() ? std::string("no error") : m_error);
    if (!m_warnings.empty())
        text += "; warning: " + m_warnings;
    return text;
}

void PngRead::onError(png_structp png, png_const_charp message)
{
    auto *self = static_cast<PngRead *>(png_get_error_ptr(png));
    if (self->m_error.empty())
        self->m_error = message ? message : "error";
    png_longjmp(png, 1);
}

void PngRead::onWarning(png_structp png, png_const_charp message)
{
    auto *self = static_cast<PngRead *>(png_get_error_ptr(png));
    if (self->m_warnings.size() >= kMaxWarningText)
        return;
    if (!self->m_warnings.empty())
        self->m_warnings += "; ";
    self->m_warnings += message ? message : "warning";
}

void PngRead::readBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto *source = static_cast<ByteReader *>(png_get_io_ptr(png));
    if (!source->copy(std::as_writable_bytes(std::span(out, count))))
        png_error(png, "the file ends early");
}

} // namespace zelicon
