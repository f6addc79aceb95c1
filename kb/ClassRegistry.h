#pragma once

#include <span>
#include <string_view>

#include "kb/Object.h"

// The classes an archive may name: the nine knowledge-base classes and the six
// collection classes, all with schema 0.
namespace ClassRegistry {

// The registered class stored under `name`, or null.
const CRuntimeClass* FindClass(std::string_view name);
std::span<const CRuntimeClass* const> AllClasses();

}  // namespace ClassRegistry
