// A null value that records its own destruction, for tests of who destroys what.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"

namespace TarnJson::Testing {

using DestructionLog = std::vector<std::string>;

class CountedNull : public ValueNull {
public:
    CountedNull(Value* container, DestructionLog& log, std::string name)
        : ValueNull(container), log_(log), name_(std::move(name)) {}
    ~CountedNull() override { log_.push_back(name_); }

private:
    DestructionLog& log_;
    std::string name_;
};

inline std::unique_ptr<Value> Counted(Value* container, DestructionLog& log, std::string name) {
    return std::make_unique<CountedNull>(container, log, std::move(name));
}

}  // namespace TarnJson::Testing
