#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <thread>
#include <utility>

#include <windows.h>

#include <shellapi.h>

#include "TestFiles.h"

namespace lexitally {
namespace {

namespace fs = std::filesystem;

// A handle, closed when this goes out of scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != nullptr; }
    void Reset()
    {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// UTF-16 from UTF-8; none for bytes that are not UTF-8, which no Windows
// argument or variable can hold.
std::optional<std::wstring> Wide(std::string_view text)
{
    if (text.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// `argument` as CommandLineToArgvW (and the C runtime's start-up code) reads
// it back: bare when it can be, else in double quotes, where a backslash is
// doubled before a quote or the closing quote, and a quote escaped.
std::wstring QuotedArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// The test's own environment with `more` (NAME=VALUE) set over it, as a
// block for CreateProcessW: names match whatever their case.
std::optional<std::wstring> EnvironmentBlock(const std::vector<std::string>& more)
{
    std::vector<std::wstring> entries;
    if (wchar_t* const strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1)
            entries.emplace_back(entry);
        FreeEnvironmentStringsW(strings);
    }
    const auto nameOf = [](const std::wstring& entry) {
        // A name may start with '=' ("=C:", the current folder of a drive).
        std::wstring name = entry.substr(0, entry.find(L'=', 1));
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towupper(c); });
        return name;
    };
    for (const std::string& variable : more) {
        std::optional<std::wstring> wide = Wide(variable);
        if (!wide)
            return std::nullopt;
        const std::wstring name = nameOf(*wide);
        std::erase_if(entries, [&](const std::wstring& entry) { return nameOf(entry) == name; });
        entries.push_back(std::move(*wide));
    }
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    block += L'\0';
    return block;
}

// An anonymous pipe whose end for the program is inherited and whose end for
// the test is not.
struct Pipe {
    OwnedHandle read;
    OwnedHandle write;
};

Pipe MakePipe(bool programReads)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inherited, 0)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return {};
    }
    Pipe pipe{OwnedHandle(read), OwnedHandle(write)};
    SetHandleInformation(programReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// Everything that comes through `handle` until its writer closes it.
std::string ReadAll(HANDLE handle)
{
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

OwnedHandle OpenInherited(const fs::path& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen())
        ADD_FAILURE() << "cannot open " << path << ": " << GetLastError();
    return handle;
}

}  // namespace

ProgramRun::Outcome ProgramRun::Run(const fs::path& program, const Invocation& call, const fs::path& workFolder,
                                    const fs::path& scratchFolder)
{
    if (call.user) {
        ADD_FAILURE() << "running as another user is for POSIX systems only";
        return {};
    }
    if (call.capture == Invocation::Capture::Socket) {
        ADD_FAILURE() << "standard output through a socket is for POSIX systems only";
        return {};
    }
    std::vector<std::wstring> arguments;
    for (const std::string& arg : call.args) {
        std::optional<std::wstring> wide = Wide(arg);
        if (!wide) {
            ADD_FAILURE() << "an argument that is not UTF-8 cannot be given on Windows";
            return {};
        }
        arguments.push_back(std::move(*wide));
    }
    std::wstring commandLine = QuotedArgument(program.wstring());
    for (const std::wstring& argument : arguments)
        commandLine += L" " + QuotedArgument(argument);
    // What the program will read back, checked here where a fault of the
    // quoting would show as the program's.
    int count = 0;
    if (wchar_t** const read = CommandLineToArgvW(commandLine.c_str(), &count)) {
        const std::vector<std::wstring> readBack(read + 1, read + count);
        LocalFree(read);
        if (readBack != arguments) {
            ADD_FAILURE() << "the arguments do not read back from the command line";
            return {};
        }
    }
    const wchar_t* application = program.c_str();
    if (!call.shellSetUp.empty()) {
        // cmd /s takes what is inside the outer quotes as it stands; within,
        // quotes switch its own quoting and % expands a variable.
        for (const std::wstring& argument : arguments) {
            if (argument.find_first_of(L"\"%\n\r") != std::wstring::npos) {
                ADD_FAILURE() << "cmd cannot pass an argument with \" or % as it is";
                return {};
            }
        }
        const std::optional<std::wstring> setUp = Wide(call.shellSetUp);
        if (!setUp) {
            ADD_FAILURE() << "a set-up that is not UTF-8 cannot be run on Windows";
            return {};
        }
        commandLine = L"cmd.exe /d /s /c \"" + *setUp + L" && " + commandLine + L"\"";
        application = nullptr;
    }
    const std::optional<std::wstring> environment = EnvironmentBlock(call.environment);
    if (!environment) {
        ADD_FAILURE() << "a variable that is not UTF-8 cannot be set on Windows";
        return {};
    }

    OwnedHandle input;
    Pipe inputPipe;
    if (call.inputFile) {
        input = OpenInherited(*call.inputFile, GENERIC_READ, OPEN_EXISTING);
    } else {
        inputPipe = MakePipe(true);
    }
    const fs::path outPath = call.outputFile.value_or(scratchFolder / "stdout");
    OwnedHandle output;
    Pipe outputPipe;
    if (call.capture == Invocation::Capture::File) {
        output = OpenInherited(outPath, call.appendToOutputFile ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE,
                               call.appendToOutputFile ? OPEN_ALWAYS : CREATE_ALWAYS);
    } else {
        outputPipe = MakePipe(false);
    }
    Pipe errorPipe = MakePipe(false);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = call.inputFile ? input.Get() : inputPipe.read.Get();
    startup.StartupInfo.hStdOutput = call.capture == Invocation::Capture::File ? output.Get() : outputPipe.write.Get();
    startup.StartupInfo.hStdError = errorPipe.write.Get();
    // Only these three are inherited, whatever else is inheritable now.
    HANDLE inheritedHandles[] = {startup.StartupInfo.hStdInput, startup.StartupInfo.hStdOutput,
                                 startup.StartupInfo.hStdError};
    SIZE_T attributesSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributesSize);
    std::vector<char> attributes(attributesSize);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &attributesSize) ||
        !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inheritedHandles,
                                   sizeof inheritedHandles, nullptr, nullptr)) {
        ADD_FAILURE() << "handle list: " << GetLastError();
        return {};
    }
    PROCESS_INFORMATION process{};
    std::wstring environmentBlock = *environment;
    BOOL started = FALSE;
    DWORD startError = 0;
    // Wine, busy with many programs at once, now and then loses a new
    // process while it starts, before any of the program runs: its start
    // then fails with ERROR_INTERNAL_ERROR, and is tried again. (A program
    // that cannot be loaded fails with a code of its own, a missing DLL's.)
    for (int attempt = 0; attempt < 3; ++attempt) {
        started = CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, environmentBlock.data(),
                                 workFolder.c_str(), &startup.StartupInfo, &process);
        startError = GetLastError();
        if (started || startError != ERROR_INTERNAL_ERROR)
            break;
    }
    DeleteProcThreadAttributeList(startup.lpAttributeList);
    // The program's ends are the program's alone now: a pipe ends when it
    // closes them.
    input.Reset();
    inputPipe.read.Reset();
    output.Reset();
    outputPipe.write.Reset();
    errorPipe.write.Reset();
    if (!started) {
        ADD_FAILURE() << "cannot start " << program << ": " << startError;
        return {};
    }
    const OwnedHandle processHandle(process.hProcess);
    CloseHandle(process.hThread);

    // Read on threads as the program writes, so that it never waits on a
    // full pipe, and the input can be written here.
    Outcome outcome;
    std::thread outputReader;
    if (outputPipe.read.IsOpen())
        outputReader = std::thread([&] { outcome.out = ReadAll(outputPipe.read.Get()); });
    std::thread errorReader([&] { outcome.err = ReadAll(errorPipe.read.Get()); });

    // A program that stops early leaves the rest unread: the write fails.
    std::string_view pending = call.input;
    while (inputPipe.write.IsOpen() && !pending.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(pending.size(), 1 << 20));
        if (!WriteFile(inputPipe.write.Get(), pending.data(), size, &written, nullptr) || written == 0)
            break;
        pending.remove_prefix(written);
    }
    if (call.closeInputFirst)
        inputPipe.write.Reset();
    if (call.whileRunning)
        call.whileRunning(process.dwProcessId);
    inputPipe.write.Reset();

    WaitForSingleObject(processHandle.Get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(processHandle.Get(), &exitCode);
    outcome.status = static_cast<int>(exitCode);
    if (outputReader.joinable())
        outputReader.join();
    errorReader.join();
    if (call.capture == Invocation::Capture::File && !call.outputFile)
        outcome.out = testfiles::ReadFile(outPath);
    return outcome;
}

}  // namespace lexitally
