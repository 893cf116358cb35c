/*
 * Compares a bundle folder with its manifest and keeps the differences for later questions. The
 * check must run first: it refills the problem list, which the message and the essential test only
 * read. A listed file is looked up, then compared by size, and hashed only when the size agrees,
 * so a truncated file costs no read.
 */
#include "BundleManifest.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {
// The file's SHA-256 in lower-case hex; "" when it cannot be read.
std::string sha256Of(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return {};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) EVP_DigestUpdate(ctx.get(), buffer, n);
    // A read error ends the loop just as the end of the file does; without this test the hash of a
    // partial file would be returned.
    if (std::ferror(file.get())) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        // High half first: the byte 0xAF becomes "af". The digits are lower case, so a manifest
        // digest in capitals would not match.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}
}  // namespace

bool BundleManifest::isEssential(const std::string& name) {
    static const char* const kFirstScreen[] = {
        "menu.menudata",
        "gameEngineSpriteSheetDefault.plist", "gameEngineSpriteSheetDefault.png",
        "gameEngineSpriteSheetDefault-hd.plist", "gameEngineSpriteSheetDefault-hd.png",
        "menuFont.fnt", "menuFont.png", "menuFont-hd.fnt", "menuFont-hd.png",
    };
    for (const char* essential : kFirstScreen)
        if (name == essential) return true;
    return false;
}

bool BundleManifest::check(const std::string& folder, std::string& error) {
    // A repeated check starts afresh instead of adding to the last result.
    problems_.clear();
    const std::string manifestPath = folder + "/bundle.manifest";
    std::ifstream in(manifestPath);
    if (!in) return false;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        unsigned long long size = 0;
        std::string digest, name;
        // The name is the rest of the line after the blanks, so it may hold spaces. Names with
        // ".." anywhere or a leading "/" are refused, which keeps the joined path under the folder
        // as text.
        if (!(fields >> size >> digest) || digest.size() != 64 || !std::getline(fields >> std::ws, name) ||
            name.empty() || name.find("..") != std::string::npos || name[0] == '/') {
            // A bad line does not stop the check; with several, the last one's message remains.
            error = manifestPath + " line " + std::to_string(lineNumber) + " is not \"SIZE SHA256 NAME\"";
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat st {};
        // A directory or other non-regular file under the name counts as missing.
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            problems_.push_back({name, true});
        } else if (static_cast<unsigned long long>(st.st_size) != size || sha256Of(path) != digest) {
            // An unreadable file hashes to "", which never equals a 64-character digest, so it
            // lands here too.
            problems_.push_back({name, false});
        }
    }
    return true;
}

std::string BundleManifest::message(const std::string& folder) const {
    if (problems_.empty()) return {};
    std::string missing, damaged;
    for (const Problem& p : problems_) {
        std::string& list = p.missing ? missing : damaged;
        list += (list.empty() ? "" : ", ") + p.name;
    }
    std::string text = "the bundle " + folder + " is not whole:";
    // With a.png missing and b.png damaged this gives "missing a.png; damaged b.png".
    if (!missing.empty()) text += " missing " + missing + (damaged.empty() ? "" : ";");
    if (!damaged.empty()) text += " damaged " + damaged;
    return text + " (reinstall the game, or make the bundle again with scripts/make-bundle)";
}

bool BundleManifest::essentialDamaged() const {
    for (const Problem& p : problems_)
        if (isEssential(p.name)) return true;
    return false;
}
