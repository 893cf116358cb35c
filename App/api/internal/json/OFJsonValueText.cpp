/*
 * Checks and rewrites JSON by wiring a yajl parser straight to a yajl generator. The generator is
 * the parser's callback context, so each event is written as soon as it is read and no tree is
 * built. Every callback turns the generator's status into yajl's continue (1) or cancel (0), which
 * makes a refused write fail the whole parse.
 */
#include "OFJsonValueText.h"

#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

namespace {

// Each event of the parse written to the generator; a refusal of the
// generator (nesting too deep) stops the parse.
yajl_gen valueTextGen(void* ctx) { return static_cast<yajl_gen>(ctx); }

int valueTextNull(void* ctx) { return yajl_gen_null(valueTextGen(ctx)) == yajl_gen_status_ok; }
int valueTextBoolean(void* ctx, int value) { return yajl_gen_bool(valueTextGen(ctx), value) == yajl_gen_status_ok; }
// Receives the number's own characters, so 1.0 stays 1.0 and large values are not rounded.
int valueTextNumber(void* ctx, const char* text, size_t length) {
    return yajl_gen_number(valueTextGen(ctx), text, length) == yajl_gen_status_ok;
}
int valueTextString(void* ctx, const unsigned char* text, size_t length) {
    return yajl_gen_string(valueTextGen(ctx), text, length) == yajl_gen_status_ok;
}
int valueTextStartMap(void* ctx) { return yajl_gen_map_open(valueTextGen(ctx)) == yajl_gen_status_ok; }
int valueTextEndMap(void* ctx) { return yajl_gen_map_close(valueTextGen(ctx)) == yajl_gen_status_ok; }
int valueTextStartArray(void* ctx) { return yajl_gen_array_open(valueTextGen(ctx)) == yajl_gen_status_ok; }
int valueTextEndArray(void* ctx) { return yajl_gen_array_close(valueTextGen(ctx)) == yajl_gen_status_ok; }

// The integer and double slots stay null because the raw number callback takes their place. Keys
// share the string callback: the generator knows its position and adds the colons and commas
// itself.
const yajl_callbacks kValueTextCallbacks{valueTextNull,     valueTextBoolean, nullptr,         nullptr,
                                         valueTextNumber,   valueTextString,  valueTextStartMap, valueTextString,
                                         valueTextEndMap,   valueTextStartArray, valueTextEndArray};

}  // namespace

bool OFJsonValueText::compact(const std::string& text, std::string* json) {
    yajl_gen gen = yajl_gen_alloc(nullptr);
    if (!gen) return false;
    yajl_gen_config(gen, yajl_gen_beautify, 0);
    yajl_gen_config(gen, yajl_gen_validate_utf8, 1);
    yajl_gen_config(gen, yajl_gen_escape_solidus, 1);
    yajl_handle parser = yajl_alloc(&kValueTextCallbacks, nullptr, gen);
    if (!parser) {
        yajl_gen_free(gen);
        return false;
    }
    // The second call is needed to reject text that stops early, such as "[1", and to complete a
    // bare number such as "12", which could otherwise still go on.
    bool ok = yajl_parse(parser, reinterpret_cast<const unsigned char*>(text.data()), text.size()) == yajl_status_ok &&
              yajl_complete_parse(parser) == yajl_status_ok;
    const unsigned char* out = nullptr;
    size_t length = 0;
    ok = ok && yajl_gen_get_buf(gen, &out, &length) == yajl_gen_status_ok && length > 0;
    // The buffer belongs to the generator, so it is copied before yajl_gen_free. On failure *json
    // is left untouched, and a null json makes this a check alone.
    if (ok && json) json->assign(reinterpret_cast<const char*>(out), length);
    yajl_free(parser);
    yajl_gen_free(gen);
    return ok;
}
