// Enhanced metafiles: libemf2svg turns the records into SVG and Qt Svg draws it, on white, at the size
// of the picture frame the header gives (in 0.01 mm) taken at 96 dots per inch. The header is checked
// here; the drawing runs in a child process (MetafileChild.h).
//
// libemf2svg is opened at run time in a link-map namespace of its own: its helper library exports functions
// named like libwmf's (wmf_free, ...), which GraphicsMagick brings into the process. Linked in, those
// replaced the ones GraphicsMagick's metafile reader calls (seen as a crash in wmf_attr_free); opened
// local, the helper's own calls to such names would still bind to libwmf's first. Deep binding kept them
// apart before, but the sanitizer runtimes refuse it; a namespace of its own keeps them apart in every
// build. That namespace has its own C library, so the SVG text it returns goes back to that library's free.
#include "qvgraph/Codecs.h"
#include "qvgraph/MetafileChild.h"
#include "qvgraph/Pixels.h"

#include <emf2svg.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <vector>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kMinHeaderSize = 88;

using Emf2SvgFunction = decltype(&::emf2svg);
using FreeFunction = void (*)(void *);

// The converter and the free of its namespace; both empty when the library cannot be opened.
struct Converter {
    Emf2SvgFunction convert = nullptr;
    FreeFunction release = nullptr;
};

// Opened once; never closed.
const Converter &converter()
{
    static const Converter loaded = [] {
        Converter c;
        void *library = dlmopen(LM_ID_NEWLM, "libemf2svg.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        c.convert = reinterpret_cast<Emf2SvgFunction>(dlsym(library, "emf2svg"));
        c.release = reinterpret_cast<FreeFunction>(dlsym(library, "free"));
        if (!c.convert || !c.release)
            c = Converter {};
        return c;
    }();
    return loaded;
}

// The header record: type 1, its size, bounds, the frame in 0.01 mm, then the signature.
int readEmfSize(ByteView file, int &width, int &height)
{
    ByteReader in(file);
    std::uint32_t type = 0, headerSize = 0, signature = 0;
    std::int32_t bounds[4] = {}, frame[4] = {};
    if (!in.u32le(type) || type != 1 || !in.u32le(headerSize))
        return kNotThisFormat;
    for (std::int32_t &v : bounds)
        if (!in.i32le(v))
            return kNotThisFormat;
    for (std::int32_t &v : frame)
        if (!in.i32le(v))
            return kNotThisFormat;
    if (!in.u32le(signature) || signature != kEmfSignature)
        return kNotThisFormat;
    if (headerSize < kMinHeaderSize || headerSize > file.size() || headerSize % 4 != 0)
        return kBadImage;
    const double inchesWide = (double(frame[2]) - frame[0]) / 2540.0;
    const double inchesHigh = (double(frame[3]) - frame[1]) / 2540.0;
    const double w = std::round(inchesWide * 96), h = std::round(inchesHigh * 96);
    if (!(w >= 1 && h >= 1))
        return kBadImage;
    if (w > kMaxSide || h > kMaxSide)
        return kOutOfResources;
    width = int(w), height = int(h);
    return checkImageSize(width, height);
}

} // namespace

int decodeEmf(ByteView file, INFOSTR &record)
{
    int width = 0, height = 0;
    if (const int result = readEmfSize(file, width, height); result != kOk)
        return result;
    return drawInChild(file, MetafileKind::Enhanced, record);
}

int drawEmf(ByteView file, INFOSTR &record)
{
    int width = 0, height = 0;
    if (const int result = readEmfSize(file, width, height); result != kOk)
        return result;
    const Converter &library = converter();
    if (!library.convert)
        return kFileTypeNotSupported;
    // The converter wants writable bytes; it gets a copy.
    std::vector<char> contents(reinterpret_cast<const char *>(file.data()),
                               reinterpret_cast<const char *>(file.data()) + file.size());
    generatorOptions options {};
    options.nameSpace = nullptr;
    options.svgDelimiter = true;
    options.emfplus = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char *svgText = nullptr;
    std::size_t svgLength = 0;
    const int converted = library.convert(contents.data(), contents.size(), &svgText, &svgLength, &options);
    const std::unique_ptr<char, FreeFunction> svg(svgText, library.release);
    if (converted != 1 || !svg || svgLength == 0)
        return kBadImage;
    QSvgRenderer renderer(QByteArray(svg.get(), qsizetype(svgLength)));
    if (!renderer.isValid())
        return kBadImage;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return kOutOfResources;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(width, height, 24))
        return kOutOfResources;
    loaded.setStandardMasks(false);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            setColour(loaded, x, y, 0xFF000000u | (line[x] & 0xFFFFFF));
    }
    record = std::move(loaded);
    return kOk;
}

} // namespace qvgraph
