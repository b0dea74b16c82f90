#pragma once

#include <functional>

// The steps of Open and Save where memory can run out on a large list. Each
// step passes through passFileStep(), which does nothing unless a hook is
// installed: tests install one that throws std::bad_alloc (or a file error) at
// a chosen step, so the commands' handling of it is tried without exhausting
// memory.
enum class FileStep {
    Read,  // the file's bytes are read, decoded and parsed
    Fill,  // the parsed rows have gone into the grid
    Check, // the rows are looked over before a TAB save
    Write, // the rows are formatted, encoded and written
};

using FileStepHook = std::function<void(FileStep)>;

void setFileStepHook(FileStepHook hook);
void passFileStep(FileStep step);
