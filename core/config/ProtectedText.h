#pragma once
// The protected form of a setting that must not stand in clear in the configuration file (the proxy
// password).
//
// It keeps the text from being shown in clear to whoever opens the file; it is not a strong secret store:
// anyone who can read the user's key file can recover the text. The key is 32 random bytes in a per-user
// key file, "$XDG_CONFIG_HOME/zelicon/secret.key" (~/.config/zelicon/ without the variable), mode 0600 in a
// 0700 folder, made the first time a text is protected; no key is built into the program. The form is
// "zpw1:" followed by base64url of a 16-byte tag and the text XOR-ed with a SHA-256 keystream:
//   tag    = first 16 bytes of HMAC-SHA256(key, "zelicon password 1" + text)
//   stream = SHA-256(key + tag + 0) || SHA-256(key + tag + 1) || ... (block number as 4 bytes, big end)
// The tag also checks the text on reading, so a wrong key or an edited value is noticed instead of
// giving garbage, and the same text gives the same form (a file rewritten without changes stays as it was).
// Thread-safe; every call reads the key file anew.

#include <string>
#include <string_view>

namespace zelicon {

class ProtectedText {
public:
    static std::string keyFilePath();

    // `stored` becomes the protected form of `clear` (an empty text stays empty and needs no key). False
    // with `error` set when no key can be had (the key file cannot be made or is not the user's own).
    static bool protect(std::string_view clear, std::string &stored, std::string &error);

    enum class Reading {
        Clear,      // not in the protected form: `clear` is the stored text as it stands
        Protected,  // `clear` is the text it protects
        Unreadable, // in the protected form but not readable with this user's key: `clear` is empty
    };
    static Reading unprotect(std::string_view stored, std::string &clear);
};

} // namespace zelicon
