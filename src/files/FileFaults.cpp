#include "files/FileFaults.h"

namespace {

FileStepHook &hook()
{
    static FileStepHook installed;
    return installed;
}

} // namespace

void setFileStepHook(FileStepHook newHook)
{
    hook() = std::move(newHook);
}

void passFileStep(FileStep step)
{
    if (hook())
        hook()(step);
}
