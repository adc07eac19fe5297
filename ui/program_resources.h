#pragma once
namespace kv {
// Registers the built-in pictures (they live in a static library); safe to call again.
void InitProgramResources();
}  // namespace kv
