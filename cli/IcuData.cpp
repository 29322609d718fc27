#include "IcuData.h"

#ifdef LEXITALLY_STATIC_ICU

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/udata.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

#include "Exception.h"

#define LEXITALLY_STRING_OF(name) #name
#define LEXITALLY_STRING(name) LEXITALLY_STRING_OF(name)

namespace {

// The layout of an ICU common data package with an empty table of contents.
struct EmptyIcuData {
    std::uint16_t headerSize;
    std::uint8_t magic1;
    std::uint8_t magic2;
    UDataInfo info;
    char padding[8];
    std::uint32_t count;
    std::uint32_t reserved;
};

}  // namespace

// ICU's static library refers to its data by this symbol directly, and a
// program that takes it from the shared data library gets a copy of all
// 30 MB at start-up. Defined here as an empty package instead, so that no
// copy is made; UseSystemIcuData hands ICU the real one, which it then
// searches first.
extern "C" alignas(16) const EmptyIcuData U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo), 0, U_IS_BIG_ENDIAN, U_CHARSET_FAMILY, sizeof(UChar), 0, {0x54, 0x6f, 0x43, 0x50},
     {1, 0, 0, 0}, {0, 0, 0, 0}},
    {},
    0,
    0,
};

namespace lexitally::cli {
namespace {

// The symbol's bytes in the mapped ELF file `file`, or null: the dynamic
// symbol table gives its address, the loadable segment holding that address
// its place in the file. Everything read is checked against the file's size.
const void* FindSymbol(std::span<const unsigned char> file, std::string_view name)
{
    const auto fits = [&](std::uint64_t offset, std::uint64_t bytes) {
        return offset <= file.size() && bytes <= file.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header))
        return nullptr;
    std::memcpy(&header, file.data(), sizeof header);
    const bool ownByteOrder = header.e_ident[EI_DATA] == (std::endian::native == std::endian::little ? ELFDATA2LSB
                                                                                                      : ELFDATA2MSB);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        !ownByteOrder || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_phentsize != sizeof(Elf64_Phdr) ||
        !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)) ||
        !fits(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr)))
        return nullptr;
    const auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };

    std::uint64_t address = 0, bytes = 0;
    for (std::size_t i = 0; i < header.e_shnum && bytes == 0; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum ||
            !fits(symbols.sh_offset, symbols.sh_size))
            continue;
        const Elf64_Shdr names = section(symbols.sh_link);
        if (!fits(names.sh_offset, names.sh_size))
            continue;
        const std::string_view nameTable(reinterpret_cast<const char*>(file.data() + names.sh_offset), names.sh_size);
        for (std::uint64_t k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + k * sizeof symbol, sizeof symbol);
            if (symbol.st_name >= nameTable.size() || symbol.st_shndx == SHN_UNDEF)
                continue;
            const std::string_view rest = nameTable.substr(symbol.st_name);
            if (rest.substr(0, rest.find('\0')) == name) {
                address = symbol.st_value;
                bytes = symbol.st_size;
                break;
            }
        }
    }
    if (bytes == 0)
        return nullptr;

    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD || address < segment.p_vaddr || address - segment.p_vaddr > segment.p_filesz ||
            bytes > segment.p_filesz - (address - segment.p_vaddr))
            continue;
        const std::uint64_t offset = segment.p_offset + (address - segment.p_vaddr);
        return fits(offset, bytes) ? file.data() + offset : nullptr;
    }
    return nullptr;
}

// Where the data library may be, in the order the dynamic loader would look:
// LD_LIBRARY_PATH, then the folder it was found in when this was built.
std::vector<std::string> Candidates(const std::string& library)
{
    std::vector<std::string> paths;
    if (const char* searched = std::getenv("LD_LIBRARY_PATH")) {
        std::string_view dirs(searched);
        while (!dirs.empty()) {
            const std::string_view dir = dirs.substr(0, dirs.find(':'));
            if (!dir.empty())
                paths.push_back(std::string(dir) + "/" + library);
            dirs.remove_prefix(std::min(dirs.size(), dir.size() + 1));
        }
    }
    paths.push_back(std::string(LEXITALLY_ICU_DATA_DIR) + "/" + library);
    return paths;
}

}  // namespace

void UseSystemIcuData()
{
    const std::string library = "libicudata.so." U_ICU_VERSION_SHORT;
    constexpr std::string_view Symbol = LEXITALLY_STRING(U_ICUDATA_ENTRY_POINT);
    // Read from the file itself rather than loaded by the dynamic loader,
    // which a fully static program does not have. The mapping is never
    // undone: ICU reads from it until the process ends.
    // A file that is no such library is passed over, as the loader would.
    for (const std::string& path : Candidates(library)) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        void* mapped = MAP_FAILED;
        if (fstat(fd, &status) == 0 && status.st_size > 0)
            mapped = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (mapped == MAP_FAILED)
            continue;
        const std::span<const unsigned char> file(static_cast<const unsigned char*>(mapped),
                                                  static_cast<std::size_t>(status.st_size));
        const void* data = FindSymbol(file, Symbol);
        if (data == nullptr) {
            munmap(mapped, file.size());
            continue;
        }
        UErrorCode error = U_ZERO_ERROR;
        udata_setCommonData(data, &error);
        if (U_FAILURE(error))
            throw Exception(std::string("ICU data: ") + u_errorName(error));
        return;
    }
    throw Exception("ICU data: no readable " + library);
}

}  // namespace lexitally::cli

#else

namespace lexitally::cli {

void UseSystemIcuData() {}

}  // namespace lexitally::cli

#endif
