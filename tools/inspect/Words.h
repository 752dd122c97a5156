// Parameters of a decoded command in words, shared by the text and the JSON listing.
#pragma once

#include <string>
#include <vector>

#include "decoder/StreamDecoder.h"

namespace zvinspect {

struct Field {
    std::string key;
    long long value = 0;
    bool numeric = true;  // false: the field is text only (`word`)
    std::string word;     // the value in words; empty when the number says it all
};

// The command's fields in wire order, named and worded for people.
std::vector<Field> Describe(const zvdec::Event& e);

}  // namespace zvinspect
