#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"

#include "IcoFile.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "core/config/IniFile.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <QImage>

#include <filesystem>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { io.Init(dir.file("options.ini")); }
    ScratchFolder dir;
    TIconIO io;
};

std::vector<std::uint16_t> firstIndices(int count)
{
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < count; ++i)
        indices.push_back(static_cast<std::uint16_t>(i));
    return indices;
}

} // namespace

TEST_F(RegistryTest, RegistersImportersAndExportersInOrder)
{
    const std::vector<std::string> importers = {"", "ICO", "CPL", "ICL", "ILB", "ANI", "BMP", "BW", "EMF", "GIF",
                                                "JBG", "JPG", "PCD", "PCT", "PCX", "PIC", "PIX", "PBM", "PNG", "PSD",
                                                "RAS", "RLA", "RLE", "SGI", "TGA", "TIF", "WMF", "XBM", "XPM"};
    ASSERT_EQ(io.ImporterCount(), 29);
    for (int i = 0; i < io.ImporterCount(); ++i)
        EXPECT_EQ(io.Importer(i)->Ext, importers[static_cast<std::size_t>(i)]) << i;
    struct Flags { int index; std::uint8_t flags; const char *description; };
    for (const Flags &f : {Flags{0, 2, "Screen Capture"}, Flags{1, 4, "Icon"}, Flags{2, 4, "Application, Library"},
                           Flags{3, 4, "Icon Library"}, Flags{4, 4, "Brightmark Library"}, Flags{5, 14, "Animated Cursor"},
                           Flags{6, 6, "Windows Bitmap"}, Flags{9, 14, "Graphics Interchange Format"}}) {
        EXPECT_EQ(io.Importer(f.index)->Flags, f.flags) << f.index;
        EXPECT_EQ(io.Importer(f.index)->Description, f.description) << f.index;
    }
    EXPECT_EQ(io.Importer(0), reinterpret_cast<TIconImport *>(io.ScreenCaptureImporter));
    EXPECT_EQ(io.Importer(3), reinterpret_cast<TIconImport *>(io.IclImporter));
    EXPECT_EQ(io.Importer(4), reinterpret_cast<TIconImport *>(io.IlbImporter));

    const std::vector<std::string> exporters = {"ICO", "ICL", "BMP", "JPG", "PCX", "PIC", "PIX", "PBM", "PNG",
                                                "RAS", "RLA", "RLE", "SGI", "TGA", "TIF", "XBM", "XPM"};
    ASSERT_EQ(io.ExporterCount(), 17);
    for (int i = 0; i < io.ExporterCount(); ++i)
        EXPECT_EQ(io.Exporter(i)->Ext, exporters[static_cast<std::size_t>(i)]) << i;
    EXPECT_NE(dynamic_cast<TIconExport_Jpeg *>(io.Exporter(3)), nullptr);
    EXPECT_NE(dynamic_cast<TIconExport_Pbm *>(io.Exporter(7)), nullptr);
    EXPECT_NE(dynamic_cast<TIconExport_Tiff *>(io.Exporter(14)), nullptr);
    EXPECT_EQ(io.Exporter(3)->Flags, 1);
    EXPECT_EQ(io.Exporter(2)->Flags, 0);

    io.Init(dir.file("other.ini"));
    EXPECT_EQ(io.ImporterCount(), 29) << "Init again registers anew";
}

TEST_F(RegistryTest, FindsByExtension)
{
    struct Case { const char *ext; const char *found; };
    const Case importers[] = {{"ICO", "ICO"}, {"ico", "ICO"}, {".ico", "ICO"}, {"cur", "ICO"}, {"dll", "ICL"},
                              {"jpeg", "JPG"}, {".TIFF", "TIF"}, {"txt", nullptr}, {"", nullptr}, {".", nullptr}};
    for (const Case &c : importers) {
        SCOPED_TRACE(c.ext);
        const TIconImport *importer = io.FindImporter(c.ext);
        EXPECT_EQ(importer ? importer->Ext : std::string("none"), c.found ? c.found : "none");
    }
    EXPECT_EQ(io.FindExporter("jpeg"), nullptr) << "exporters match their main extension only";
    ASSERT_NE(io.FindExporter(".jpg"), nullptr);
    EXPECT_EQ(io.FindExporter("bmp")->Ext, "BMP");
}

TEST_F(RegistryTest, Filters)
{
    EXPECT_EQ(io.GetFilter(2),
              "All support files|*.ICO;*.CUR;*.CPL;*.OCX;*.ICL;*.DLL;*.EXE;*.ILB|Icon (*.ICO,*.CUR)|*.ICO;*.CUR|"
              "Application, Library (*.CPL,*.OCX)|*.CPL;*.OCX|Icon Library (*.ICL,*.DLL,*.EXE)|*.ICL;*.DLL;*.EXE|"
              "Brightmark Library (*.ILB)|*.ILB");
    TIconImport *jpg = io.FindImporter("jpg");
    EXPECT_EQ(io.GetFilter(1, jpg), "JPEG (*.JPG,*.JPEG)|*.JPG;*.JPEG");
    EXPECT_EQ(io.GetFilter(2, jpg), "");
    EXPECT_EQ(io.GetFilter(0).rfind("All support files|*.ICO;*.CUR;", 0), 0u);
}

TEST_F(RegistryTest, ImportsEveryDebianIconFile)
{
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(kIcons)) {
        if (entry.path().extension() != ".ico")
            continue;
        SCOPED_TRACE(entry.path().string());
        TQVIconList list;
        int count = 0;
        ASSERT_TRUE(io.ImportFile(list, entry.path().string(), count)) << io.LastError;
        ASSERT_EQ(count, 1);
        const TQVIcon &icon = *list.Icon(0);
        EXPECT_EQ(icon.Name(), entry.path().stem().string());
        const auto blocks = test::icoBlocks(test::readBytes(entry.path().string()));
        ASSERT_EQ(icon.ImageCount(), static_cast<int>(blocks.size()));
        for (int i = 0; i < icon.ImageCount(); ++i) {
            const ByteView image = icon.Image(i);
            EXPECT_TRUE(std::equal(image.begin(), image.end(), blocks[static_cast<std::size_t>(i)].begin(),
                                   blocks[static_cast<std::size_t>(i)].end()));
            EXPECT_NE(icon.Entry(i)->Kind, qvicon::BlockKind::Invalid);
        }
        ++files;
    }
    if (files == 0)
        GTEST_SKIP() << "nsis-common's icons are not installed";
}

TEST_F(RegistryTest, BrokenIconFiles)
{
    struct Case { const char *fault; std::string bytes; bool ok; };
    const Case cases[] = {
        {"type 3", std::string("\0\0\3\0\1\0", 6), false},
        {"directory shorter than its count", std::string("\0\0\1\0\2\0", 6) + std::string(16, '\0'), false},
        {"image past the end", std::string("\0\0\1\0\1\0", 6) + std::string("\x10\x10\0\0\1\0\x20\0\xff\xff\0\0\x16\0\0\0", 16), false},
        {"no images", std::string("\0\0\1\0\0\0", 6), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::writeFile(dir.file("broken.ico"), c.bytes);
        TQVIconList list;
        int count = 3;
        EXPECT_EQ(io.ImportFile(list, dir.file("broken.ico"), count), c.ok);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list.Count(), 0);
        if (!c.ok) {
            EXPECT_EQ(io.LastError, "The file is not icon file.");
        }
    }
    TQVIconList list;
    int count = 0;
    for (const char *name : {"notes.txt", "README"}) {
        test::writeFile(dir.file(name), "text");
        EXPECT_FALSE(io.ImportFile(list, dir.file(name), count));
        EXPECT_EQ(io.LastError, "Not support this file.");
    }
}

TEST_F(RegistryTest, ImportsImagesExecutablesAndLibraries)
{
    TQVIconList list;
    int count = 0;
    std::filesystem::copy_file(test::dataPath("qvgraph/gif-three-frames.gif"), dir.file("anim.gif"));
    ASSERT_TRUE(io.ImportFile(list, dir.file("anim.gif"), count)) << io.LastError;
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list.Icon(0)->Name(), "anim_1");
    EXPECT_EQ(list.Icon(2)->Name(), "anim_3");
    std::filesystem::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("photo.png"));
    ASSERT_TRUE(io.ImportFile(list, dir.file("photo.png"), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list.Icon(3)->Name(), "photo");

    for (const char *stub : {"zlib-x86-unicode", "zlib-amd64-unicode"}) {
        const std::string from = std::string("/usr/share/nsis/Stubs/") + stub;
        if (!std::filesystem::exists(from))
            GTEST_SKIP() << "nsis-common's stubs are not installed";
        std::filesystem::copy_file(from, dir.file(std::string(stub) + ".exe"));
        TQVIconList icons;
        ASSERT_TRUE(io.ImportFile(icons, dir.file(std::string(stub) + ".exe"), count)) << io.LastError;
        EXPECT_EQ(count, 1) << stub;
    }

    // A legacy library: its header, no lock block (version 1), one icon record.
    {
        ByteWriter ilb;
        ilb.bytes(asBytes("QVSOFT_GLYPHWORK_LIBRARY\0\0", 26));
        ilb.u16le(1), ilb.u16le(0);
        for (int i = 0; i < 5; ++i)
            ilb.u16le(0);
        ilb.u16le(1);
        const Bytes block = test::icoBlocks(test::readBytes(kIcons + "box-install.ico")).at(0);
        ilb.u16le(1), ilb.u32le(static_cast<std::uint32_t>(block.size()));
        ilb.bytes(block);
        ilb.u16le(3), ilb.bytes(asBytes("Old", 3));
        test::writeFile(dir.file("old.ilb"), std::string(reinterpret_cast<const char *>(ilb.buffer().data()), ilb.size()));
        TQVIconList icons;
        ASSERT_TRUE(io.ImportFile(icons, dir.file("old.ilb"), count)) << io.LastError;
        ASSERT_EQ(count, 1);
        EXPECT_EQ(icons.Icon(0)->Name(), "Old");
    }

    // An exported library reads back equal.
    TQVIconList source;
    for (const char *name : {"box-install.ico", "llama-grey.ico"}) {
        int n = 0;
        ASSERT_TRUE(io.ImportFile(source, kIcons + name, n));
    }
    int exported = 0;
    const auto indices = firstIndices(2);
    ASSERT_TRUE(io.FindExporter("icl")->Export(source, indices, false, 0, 0, "", dir.file("two.icl"), exported));
    EXPECT_EQ(exported, 2);
    TQVIconList back;
    ASSERT_TRUE(io.ImportFile(back, dir.file("two.icl"), count));
    ASSERT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(back.Icon(i)->SameAs(*source.Icon(i)));
        EXPECT_EQ(back.Icon(i)->Name(), source.Icon(i)->Name());
    }
    EXPECT_FALSE(io.FindExporter("icl")->Export(source, indices, false, 0, 0, "", "  ", exported))
        << "an empty file name is refused, not reported as done";
}

TEST_F(RegistryTest, ExportsImagesWithTheirFileNames)
{
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "orange-install.ico", count));
    TQVIcon &icon = *list.Icon(0);
    icon.SetName("My Icon?");
    const std::string folder = dir.file("deep/er/folder");
    TIconExport *bmp = io.FindExporter("BMP");
    const auto one = firstIndices(1);
    int exported = 0;
    ASSERT_TRUE(bmp->Export(list, one, false, 0, 0, folder, "Library", exported)) << bmp->LastError;
    EXPECT_EQ(exported, 1);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(static_cast<int>(names.size()), icon.ImageCount());
    for (int i = 0; i < icon.ImageCount(); ++i) {
        const auto *entry = icon.Entry(i);
        const std::string depth = entry->BitCount == 32 ? "XP" : entry->BitCount == 8 ? "256" : entry->BitCount == 4 ? "16" : "?";
        const std::string expected = "MyIcon_" + std::to_string(entry->Width) + "_" + std::to_string(entry->Height) + "_" + depth + ".BMP";
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    ASSERT_TRUE(bmp->Export(list, one, false, 0, 0, folder, "Library", exported));
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + names.front().substr(0, names.front().size() - 4) + "_1.BMP"));

    // A 32-bit image is written with 24 bits per pixel.
    for (const std::string &name : names) {
        if (name.find("_XP.BMP") == std::string::npos)
            continue;
        const Bytes file = test::readBytes(folder + "/" + name);
        ASSERT_GT(file.size(), 30u);
        EXPECT_EQ(std::to_integer<int>(file[28]), 24) << name;
    }

    // A blank name takes the base name and the icon's number in the run.
    icon.SetName("   ");
    ASSERT_TRUE(io.FindExporter("ico")->Export(list, one, false, 0, 0, dir.file("ico"), "Library", exported));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ico/Library1.ico")));
    icon.SetName("");
    ASSERT_TRUE(io.FindExporter("ico")->Export(list, one, false, 0, 0, dir.file("ico"), "../../escape", exported));
    EXPECT_TRUE(std::filesystem::exists(dir.file("ico/....escape1.ico"))) << "the base name cannot leave the folder";
    EXPECT_TRUE(io.FindExporter("png")->Export(list, {}, true, 32, 32, dir.file("none"), "x", exported));
    EXPECT_EQ(exported, 0);
}

TEST_F(RegistryTest, OptionsAreReadFromTheIniAtEverySave)
{
    TQVIconList list;
    int count = 0;
    ASSERT_TRUE(io.ImportFile(list, kIcons + "orange-install.ico", count));
    list.Icon(0)->SetName("pic");
    const auto one = firstIndices(1);
    int exported = 0;
    IniFile options(dir.file("options.ini"));
    const auto saveJpeg = [&](int quality, const std::string &folder) {
        options.writeInt("PlugIn_Jpeg_SavePara", "Quality", quality);
        ASSERT_TRUE(options.save());
        ASSERT_TRUE(io.FindExporter("jpg")->Export(list, one, true, 64, 64, folder, "x", exported));
    };
    saveJpeg(10, dir.file("q10"));
    saveJpeg(95, dir.file("q95"));
    EXPECT_LT(std::filesystem::file_size(dir.file("q10/pic.JPG")), std::filesystem::file_size(dir.file("q95/pic.JPG")));

    for (const int type : {0, 1}) {
        options.writeInt("PlugIn_Pnm_SavePara", "StoredType", type);
        ASSERT_TRUE(options.save());
        const std::string folder = dir.file("pnm" + std::to_string(type));
        ASSERT_TRUE(io.FindExporter("pbm")->Export(list, one, true, 32, 32, folder, "x", exported));
        const std::string magic = test::readFile(folder + "/pic.PBM").substr(0, 2);
        EXPECT_EQ(magic, type == 0 ? "P3" : "P6") << "a 24-bit picture as text or binary";
    }
}
