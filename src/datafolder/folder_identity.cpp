#include "datafolder/folder_identity.h"

#include <system_error>

namespace vesk {

std::filesystem::path CanonicalFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
    if (error)
        canonical = folder;
    return canonical.lexically_normal();
}

} // namespace vesk
