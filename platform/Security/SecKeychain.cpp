#include "SecKeychain.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Foundation/NSPathUtilities.h"
#include "SecRandom.h"

namespace {

constexpr char kMagic[4] = {'B', 'K', 'C', '1'};
constexpr std::size_t kIvBytes = 12, kTagBytes = 16, kKeyBytes = 32;

std::mutex& keychainLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// --- encoding --------------------------------------------------------------------------

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putField(std::string& out, const std::string& s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

struct Reader {
    const std::string& in;
    std::size_t at = 0;
    bool u32(uint32_t& v) {
        if (in.size() - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool field(std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || n > SecKeychain::kMaxFieldBytes || in.size() - at < n) return false;
        s.assign(in, at, n);
        at += n;
        return true;
    }
};

// --- files -----------------------------------------------------------------------------

// Only a missing file is "none". A failure that may pass (EIO, a full
// descriptor table, an interrupted call) keeps the file where it is and fails
// the call; one that never passes by itself (a folder or a pipe in the file's
// place, a link that loops) makes the file Unusable: it goes aside as a
// damaged one does, or the keychain would stay disabled for good.
enum class FileRead { Read, Missing, Failed, TooLarge, Unusable };

bool keychainErrorMayPass(int error) {
    return error == EIO || error == EMFILE || error == ENFILE || error == EINTR || error == ENOMEM ||
           error == EAGAIN || error == ENOBUFS;
}

FileRead readFile(const std::string& path, std::string& out) {
    out.clear();
    // Non-blocking, so that a pipe in the file's place does not hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        return keychainErrorMayPass(errno) ? FileRead::Failed : FileRead::Unusable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const bool mayPass = keychainErrorMayPass(errno);
        ::close(fd);
        return mayPass ? FileRead::Failed : FileRead::Unusable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::Unusable;
    }
    char buf[16384];
    ssize_t n;
    int error = 0;
    for (;;) {
        n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > SecKeychain::kMaxFileBytes) {
            ::close(fd);
            return FileRead::TooLarge;
        }
    }
    ::close(fd);
    if (n == 0) return FileRead::Read;
    return keychainErrorMayPass(error) ? FileRead::Failed : FileRead::Unusable;
}

// A damaged file is kept beside the others under a name of its own
// ("NAME.unreadable", then "NAME.unreadable.2", ...), never over an earlier one.
bool moveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".unreadable";
        if (n > 1) aside.append(".").append(std::to_string(n));
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return false;
        return ::rename(path.c_str(), aside.c_str()) == 0;
    }
    return false;
}

// Written to a temporary file with mode 0600, synced, then moved into place.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left && ok) {
        ssize_t n = ::write(fd, p, left);
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void ensureLibrary() { ::mkdir(NSLibraryDirectory().c_str(), 0700); }

// The key, made on first use when `create`. "" with errSecSuccess when there
// is none (and none was to be made); errSecIO when it could not be read or
// made, and then nothing on disk has changed.
std::string loadKey(bool create, int32_t& status) {
    status = errSecSuccess;
    std::string key;
    switch (readFile(SecKeychain::keyPath(), key)) {
    case FileRead::Read:
        if (key.size() == kKeyBytes) return key;
        [[fallthrough]];
    case FileRead::TooLarge:
    case FileRead::Unusable:
        // Not a key: kept aside, and the keychain goes on as without one.
        OPENSSL_cleanse(key.data(), key.size());
        std::fprintf(stderr, "Keychain: %s is not a key; moved aside\n", SecKeychain::keyPath().c_str());
        if (!moveAside(SecKeychain::keyPath())) {
            status = errSecIO;
            return "";
        }
        break;
    case FileRead::Missing:
        break;
    case FileRead::Failed:
        status = errSecIO;
        return "";
    }
    if (!create) return "";
    key = SecRandom::bytes(kKeyBytes);
    ensureLibrary();
    if (key.size() != kKeyBytes || !writeFileAtomically(SecKeychain::keyPath(), key)) {
        status = errSecIO;
        return "";
    }
    return key;
}

// The items on disk. A file that does not decrypt is moved aside and counts
// as empty; a file or key that cannot be read fails the call (errSecIO).
int32_t loadItems(std::vector<SecKeychain::Item>& items) {
    items.clear();
    std::string bytes;
    FileRead read = readFile(SecKeychain::path(), bytes);
    if (read == FileRead::Missing) return errSecSuccess;
    if (read == FileRead::Failed) return errSecIO;
    if (read == FileRead::Unusable) {
        std::fprintf(stderr, "Keychain: %s is not a file that reads; moved aside, starting empty\n",
                     SecKeychain::path().c_str());
        return moveAside(SecKeychain::path()) ? errSecSuccess : errSecIO;
    }
    int32_t status = errSecSuccess;
    std::string key = loadKey(false, status);
    if (status != errSecSuccess) return status;
    if (read == FileRead::Read && !key.empty() && SecKeychain::decodeFile(bytes, key, &items)) return errSecSuccess;
    items.clear();
    std::fprintf(stderr, "Keychain: %s does not decrypt; moved aside, starting empty\n", SecKeychain::path().c_str());
    return moveAside(SecKeychain::path()) ? errSecSuccess : errSecIO;
}

int32_t saveItems(const std::vector<SecKeychain::Item>& items) {
    ensureLibrary();
    int32_t status = errSecSuccess;
    std::string key = loadKey(true, status);
    if (status != errSecSuccess) return status;
    std::string bytes;
    if (key.empty() || !SecKeychain::encodeFile(items, key, &bytes)) return errSecIO;
    return writeFileAtomically(SecKeychain::path(), bytes) ? errSecSuccess : errSecIO;
}

bool sameIdentity(const SecKeychain::Item& a, const SecKeychain::Item& b) {
    return a.itemClass == b.itemClass && a.account == b.account && a.service == b.service && a.generic == b.generic &&
           a.server == b.server && a.securityDomain == b.securityDomain;
}

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

// --- the format ---------------------------------------------------------------------------

std::string SecKeychain::encodeItems(const std::vector<Item>& items) {
    std::string out;
    putU32(out, static_cast<uint32_t>(items.size()));
    for (const Item& i : items) {
        putField(out, i.itemClass);
        putField(out, i.account);
        putField(out, i.service);
        putField(out, i.generic);
        putField(out, i.server);
        putField(out, i.securityDomain);
        putField(out, std::to_string(i.type));
        putField(out, i.data);
    }
    return out;
}

bool SecKeychain::decodeItems(const std::string& plain, std::vector<Item>* items) {
    items->clear();
    Reader r{plain};
    uint32_t count = 0;
    if (!r.u32(count) || count > kMaxItems) return false;
    std::vector<Item> out;
    out.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        Item i;
        std::string type;
        if (!r.field(i.itemClass) || !r.field(i.account) || !r.field(i.service) || !r.field(i.generic) ||
            !r.field(i.server) || !r.field(i.securityDomain) || !r.field(type) || !r.field(i.data))
            return false;
        if (i.itemClass != kSecClassGenericPassword && i.itemClass != kSecClassInternetPassword) return false;
        char* end = nullptr;
        errno = 0;
        i.type = std::strtoll(type.c_str(), &end, 10);
        if (type.empty() || *end != '\0' || errno) return false;
        out.push_back(std::move(i));
    }
    if (r.at != plain.size()) return false;
    *items = std::move(out);
    return true;
}

bool SecKeychain::encodeFile(const std::vector<Item>& items, const std::string& key, std::string* bytes) {
    if (key.size() != kKeyBytes) return false;
    std::string plain = encodeItems(items);
    std::string iv = SecRandom::bytes(kIvBytes);
    if (iv.size() != kIvBytes) return false;
    CipherContext c;
    std::string out(kMagic, sizeof kMagic);
    out += iv;
    std::size_t head = out.size();
    out.resize(head + plain.size() + kTagBytes);
    auto* dst = reinterpret_cast<unsigned char*>(&out[head]);
    int len = 0, fin = 0;
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
              // The header is authenticated too.
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(out.data()),
                                static_cast<int>(head)) == 1 &&
              EVP_EncryptUpdate(c.ctx, dst, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, dst + len, &fin) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, dst + plain.size()) == 1;
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) return false;
    *bytes = std::move(out);
    return true;
}

bool SecKeychain::decodeFile(const std::string& bytes, const std::string& key, std::vector<Item>* items) {
    items->clear();
    const std::size_t head = sizeof kMagic + kIvBytes;
    if (key.size() != kKeyBytes || bytes.size() < head + kTagBytes || bytes.size() > kMaxFileBytes ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const std::size_t cipherBytes = bytes.size() - head - kTagBytes;
    std::string plain(cipherBytes, '\0');
    std::string tag = bytes.substr(bytes.size() - kTagBytes);
    CipherContext c;
    int len = 0, fin = 0;
    auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 src + sizeof kMagic) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, src, static_cast<int>(head)) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, src + head,
                                static_cast<int>(cipherBytes)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) == 1;
    ok = ok && decodeItems(plain, items);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) items->clear();
    return ok;
}

// --- operations ----------------------------------------------------------------------------

std::string SecKeychain::path() { return NSLibraryDirectory() + "/Keychain.db"; }
std::string SecKeychain::keyPath() { return NSLibraryDirectory() + "/Keychain.key"; }

bool SecKeychain::Query::matches(const Item& i) const {
    auto eq = [](const std::string& want, const std::string& have) { return want.empty() || want == have; };
    return itemClass == i.itemClass && eq(account, i.account) && eq(service, i.service) && eq(generic, i.generic) &&
           eq(server, i.server) && eq(securityDomain, i.securityDomain) && (type == 0 || type == i.type);
}

int32_t SecKeychain::add(const Item& item) {
    if (item.itemClass != kSecClassGenericPassword && item.itemClass != kSecClassInternetPassword) return errSecParam;
    std::lock_guard<std::mutex> hold(keychainLock());
    std::vector<Item> items;
    if (int32_t status = loadItems(items); status != errSecSuccess) return status;
    for (const Item& i : items)
        if (sameIdentity(i, item)) return errSecDuplicateItem;
    if (items.size() >= kMaxItems || item.data.size() > kMaxFieldBytes) return errSecParam;
    items.push_back(item);
    return saveItems(items);
}

int32_t SecKeychain::update(const Query& query, const std::string& data) {
    if (data.size() > kMaxFieldBytes) return errSecParam;
    std::lock_guard<std::mutex> hold(keychainLock());
    std::vector<Item> items;
    if (int32_t status = loadItems(items); status != errSecSuccess) return status;
    bool found = false;
    for (Item& i : items)
        if (query.matches(i)) {
            i.data = data;
            found = true;
        }
    if (!found) return errSecItemNotFound;
    return saveItems(items);
}

int32_t SecKeychain::copyMatching(const Query& query, bool all, std::vector<Item>* out) {
    std::lock_guard<std::mutex> hold(keychainLock());
    std::vector<Item> items;
    if (int32_t status = loadItems(items); status != errSecSuccess) return status;
    if (out) out->clear();
    bool found = false;
    for (Item& i : items)
        if (query.matches(i)) {
            found = true;
            if (out) out->push_back(std::move(i));
            if (!all) break;
        }
    return found ? errSecSuccess : errSecItemNotFound;
}

int32_t SecKeychain::remove(const Query& query) {
    std::lock_guard<std::mutex> hold(keychainLock());
    std::vector<Item> items;
    if (int32_t status = loadItems(items); status != errSecSuccess) return status;
    std::size_t before = items.size();
    std::erase_if(items, [&](const Item& i) { return query.matches(i); });
    if (items.size() == before) return errSecItemNotFound;
    return saveItems(items);
}

int32_t SecKeychain::modify(const std::function<bool(std::vector<Item>& items)>& change) {
    std::lock_guard<std::mutex> hold(keychainLock());
    std::vector<Item> items;
    if (int32_t status = loadItems(items); status != errSecSuccess) return status;
    if (!change(items)) return errSecSuccess;
    if (items.size() > kMaxItems) return errSecParam;
    return saveItems(items);
}
