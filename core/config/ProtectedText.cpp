/*
 * Turns a text into its protected form and back, using a key kept in a file of the user's.
 * Protecting obtains the key, making the file if it is absent, computes a tag from key and text,
 * and derives from key and tag the keystream that hides the text. Reading goes the other way: it
 * takes the tag off the front, undoes the XOR, then computes the tag again from the result and
 * compares. Nothing is kept in memory between calls; what they share is the key file.
 */
#include "core/config/ProtectedText.h"

#include "base/UniqueFd.h"
#include "base/UserHome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

constexpr std::string_view kPrefix = "zpw1:";
constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kTagBytes = 16;
// This alphabet has letters, digits, "-" and "_" and no "=" at the end, so the form holds no
// blanks or quotes that reading an ini value would strip.
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::string configFolder()
{
    const std::string configHome = xdgHomeFolder(XdgHome::Config);
    return configHome.empty() ? std::string() : configHome + "/zelicon";
}

std::string systemError(const char *what, int errorNumber)
{
    return std::string(what) + ": " + std::strerror(errorNumber);
}

enum class KeyRead { Found, Missing, Failed };

// Missing is kept apart from Failed because it alone lets obtainKey() make a new key; a file that
// exists but is refused is never replaced.
KeyRead readKey(const std::string &path, QByteArray &key, std::string &error)
{
    // With O_NOFOLLOW a symbolic link in place of the key file fails to open with an error other
    // than ENOENT, so it counts as Failed, not Missing.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return KeyRead::Missing;
        error = systemError("cannot open the key file", errno);
        return KeyRead::Failed;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so the file examined is the one read below
    // even if the path is changed in between.
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_size != kKeyBytes) {
        error = "the key file " + path + " is not a 32-byte file of this user";
        return KeyRead::Failed;
    }
    key.resize(kKeyBytes);
    if (::read(fd.get(), key.data(), kKeyBytes) != kKeyBytes) {
        error = "cannot read the key file " + path;
        return KeyRead::Failed;
    }
    // Takes away access for group and others: 0644 & 077 is 044, so such a file is set to 0600.
    // The key is used either way.
    if ((st.st_mode & 077) != 0)
        fchmod(fd.get(), 0600);
    return KeyRead::Found;
}

// Writes a new key beside the target and links it into place, so two programs making the key at the same
// moment end up sharing whichever came first.
bool createKey(const std::string &folder, const std::string &path, std::string &error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
        return false;
    }
    chmod(folder.c_str(), 0700);
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the XXXXXX inside temp itself, so temp names the real file for the link and
    // unlink below.
    UniqueFd fd(mkstemp(temp.data()));  // mode 0600
    if (!fd) {
        error = systemError("cannot write the key file", errno);
        return false;
    }
    QByteArray key(kKeyBytes, '\0');
    QRandomGenerator::system()->generate(key.begin(), key.end());
    const bool written = ::write(fd.get(), key.constData(), kKeyBytes) == kKeyBytes && fsync(fd.get()) == 0;
    fd.reset();
    // link() never replaces an existing file. EEXIST means another program's key is already in
    // place, which counts as success.
    const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // Saved before unlink(), which may change errno.
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (!linked)
        error = systemError("cannot write the key file", linkError);
    return linked;
}

bool obtainKey(bool create, QByteArray &key, std::string &error)
{
    const std::string folder = configFolder();
    if (folder.empty()) {
        error = "no configuration folder for the key file";
        return false;
    }
    const std::string path = folder + "/secret.key";
    switch (readKey(path, key, error)) {
    case KeyRead::Found:
        return true;
    case KeyRead::Failed:
        return false;
    case KeyRead::Missing:
        break;
    }
    if (!create) {
        error = "no key file " + path;
        return false;
    }
    // Reads the key back from the file instead of using the bytes just made, since the file may
    // hold the key of a program that was quicker.
    return createKey(folder, path, error) && readKey(path, key, error) == KeyRead::Found;
}

QByteArray tagOf(const QByteArray &key, const QByteArray &clear)
{
    return QMessageAuthenticationCode::hash(QByteArray("zelicon password 1") + clear, key, QCryptographicHash::Sha256)
        .left(kTagBytes);
}

// XOR with the keystream; the same call undoes itself.
QByteArray xorStream(const QByteArray &key, const QByteArray &tag, QByteArray text)
{
    QByteArray block;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Byte 40 of the text uses block 1, offset 8. A block is computed when i reaches a
        // multiple of 32, so i = 0 fills it before its first use.
        const auto blockIndex = static_cast<quint32>(i / 32);
        if (i % 32 == 0) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(key);
            hash.addData(tag);
            const char counter[4] = {char(blockIndex >> 24), char(blockIndex >> 16), char(blockIndex >> 8),
                                     char(blockIndex)};
            hash.addData(QByteArrayView(counter, 4));
            block = hash.result();
        }
        text[i] = static_cast<char>(text[i] ^ block[i % 32]);
    }
    return text;
}

} // namespace

std::string ProtectedText::keyFilePath()
{
    const std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/secret.key";
}

bool ProtectedText::protect(std::string_view clear, std::string &stored, std::string &error)
{
    if (clear.empty()) {
        stored.clear();
        return true;
    }
    QByteArray key;
    if (!obtainKey(true, key, error))
        return false;
    const QByteArray text(clear.data(), static_cast<qsizetype>(clear.size()));
    const QByteArray tag = tagOf(key, text);
    // The tag goes first and unhidden, because reading needs it to build the keystream. A 5-byte
    // text gives 16 + 5 = 21 bytes, 28 base64 characters and 33 with the prefix.
    stored = std::string(kPrefix) + (tag + xorStream(key, tag, text)).toBase64(kBase64).toStdString();
    return true;
}

ProtectedText::Reading ProtectedText::unprotect(std::string_view stored, std::string &clear)
{
    clear.clear();
    if (!stored.starts_with(kPrefix)) {
        clear = std::string(stored);
        return Reading::Clear;
    }
    const QByteArray encoded(stored.data() + kPrefix.size(), static_cast<qsizetype>(stored.size() - kPrefix.size()));
    const auto decoded = QByteArray::fromBase64Encoding(encoded, kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    QByteArray key;
    std::string error;
    // The key file is opened only once the text has decoded and is long enough to hold a tag.
    // Reading never makes a key, since a new one could not recover text protected with another.
    if (!decoded || decoded.decoded.size() < kTagBytes || !obtainKey(false, key, error))
        return Reading::Unreadable;
    const QByteArray tag = decoded.decoded.left(kTagBytes);
    const QByteArray text = xorStream(key, tag, decoded.decoded.mid(kTagBytes));
    if (tagOf(key, text) != tag)
        return Reading::Unreadable;
    clear = text.toStdString();
    return Reading::Protected;
}

} // namespace zelicon
