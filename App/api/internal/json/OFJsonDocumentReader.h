#pragma once
// Reads a whole JSON text held in memory in one pass and hands its events
// straight to a coder: what OFJsonCoder::decodeJson uses in place of the
// incremental parser, which must keep its state between pieces and so pays
// for every byte twice (a lexer, then a parser over its tokens).
//
// It reads what the parser reads and says the same: comments allowed,
// strings UTF-8, nesting past kOFJsonMaxDepth an error, a value that the text
// stops inside left unsaid (a number is complete only once something follows
// it), and anything after the first complete value an error.
#include <cstddef>
#include <string>

class OFJsonCoder;

class OFJsonDocumentReader {
public:
    explicit OFJsonDocumentReader(OFJsonCoder& coder) : coder_(coder) {}

    // False after logging (level 100) when the text is not JSON; the events
    // before the fault have been handed over.
    bool read(const char* bytes, std::size_t length);

private:
    enum class Outcome { Done, Stopped, Fault };

    // Skips white space and comments; false when the text ends first.
    bool skipSpace();
    bool skipSpaceAndComments();
    // Each at its first byte (not space), with `depth` containers open
    // around it (the container itself counted for an object or array).
    Outcome readValue(int depth);
    Outcome readObject(int depth);
    Outcome readArray(int depth);
    // A string from p_ (at its opening quote): its bytes, unescaped when they
    // hold escapes, in `start`/`length`. Stopped when the text ends inside it.
    Outcome readString(const char*& start, std::size_t& length);
    Outcome readNumber();
    Outcome readLiteral();
    Outcome fault(const char* what);

    OFJsonCoder& coder_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    const char* begin_ = nullptr;
    // A string with escapes, unescaped.
    std::string unescaped_;
    const char* error_ = nullptr;
};
