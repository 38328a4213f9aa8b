#include "update/install_tree.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "text/error_text.h"

namespace pondrik {

namespace fs = std::filesystem;

Result<fs::path> install_prefix_of(const fs::path& executable) {
    fs::path bin = executable.parent_path();
    if (bin.filename() != "bin" || bin.parent_path().empty())
        return Error{"the program is not installed (it runs from " + quote_path(executable) + ")"};
    return bin.parent_path();
}

namespace {

std::string staging_stem(const fs::path& prefix) {
    return "." + prefix.filename().string() + ".update-";
}

}  // namespace

Result<HeldFolder> create_staging_folder(const fs::path& prefix) {
    sweep_staging_folders(prefix);
    auto folder = HeldFolder::create(prefix.parent_path(), staging_stem(prefix));
    if (!folder)
        return Error{"cannot prepare the update beside " + quote_path(prefix) + ": " +
                     folder.error()};
    return folder;
}

void sweep_staging_folders(const fs::path& prefix) {
    sweep_stale_folders(prefix.parent_path(), staging_stem(prefix));
}

Result<void> check_replaceable(const fs::path& prefix, const fs::path& new_tree,
                               const std::string& program) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(new_tree / "bin" / program, ec)))
        return Error{"the package holds no bin/" + program};
    for (auto it = fs::recursive_directory_iterator(prefix, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it.depth() >= 1)
            it.disable_recursion_pending();
        fs::path relative = it->path().lexically_relative(prefix);
        std::error_code missing;
        if (!fs::exists(fs::symlink_status(new_tree / relative, missing))) {
            return Error{quote_path(prefix) + " holds " + quote_path(relative.string()) +
                         ", which the update lacks: it is not the program's own folder"};
        }
    }
    if (ec)
        return Error{"cannot read " + quote_path(prefix) + ": " + ec.message()};
    return {};
}

Result<void> swap_in_tree(const fs::path& new_tree, const fs::path& prefix) {
    if (::chmod(new_tree.c_str(), 0755) != 0)
        return Error{"cannot install the update: " + os_error_text(errno)};
    if (::renameat2(AT_FDCWD, new_tree.c_str(), AT_FDCWD, prefix.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Error{"cannot install the update: " + os_error_text(errno)};
    // No exchange on this file system: move the old tree aside, then the new one in.
    fs::path aside = new_tree.parent_path() / "previous";
    if (::rename(prefix.c_str(), aside.c_str()) != 0)
        return Error{"cannot install the update: " + os_error_text(errno)};
    if (::rename(new_tree.c_str(), prefix.c_str()) != 0) {
        int err = errno;
        ::rename(aside.c_str(), prefix.c_str());
        return Error{"cannot install the update: " + os_error_text(err)};
    }
    ::rename(aside.c_str(), new_tree.c_str());
    return {};
}

}  // namespace pondrik
