/*
 * mirel3th.h - membership service access for add-on modules.
 *
 * mirel3th.dll is a 32-bit Windows DLL. It reaches the membership client through the
 * client's component file mirelcore.dll, which must lie in the same folder as
 * mirel3th.dll (or, failing that, be found by the system's DLL search order). It is
 * built for processors with SSE2, which every processor that Windows 8 and later run on
 * has.
 *
 * Linking: the kit's import libraries refer to the functions by their decorated
 * __stdcall names (Init@4, ReportInfo@8, ...) and import them by the plain names that
 * the DLL exports. Verified with these toolchains:
 *   MinGW-w64 gcc:  in CMake find_package(mirel3th CONFIG) and
 *                   target_link_libraries(... mirel3th::mirel3th), which links
 *                   lib/libmirel3th.dll.a;
 *   clang-cl --target=i686-pc-windows-msvc with lld-link:  lib/mirel3th.lib (COFF
 *                   short import library).
 * Both are made from lib/mirel3th.def, which lists the decorated names, by
 *   i686-w64-mingw32-dlltool -k -d mirel3th.def -l libmirel3th.dll.a
 *   llvm-dlltool -m i386 -k -d mirel3th.def -l mirel3th.lib
 * Or load the DLL with LoadLibraryW and look the functions up with GetProcAddress by
 * their plain names ("Init", "ReportInfo", ...).
 *
 * Text: every text is a NUL-terminated UTF-16 string (wchar_t on Windows). Texts passed
 * in stay the caller's; the library copies what it needs and keeps no pointer.
 *
 * Threads: the library starts no threads and takes no locks (only while tracing, see
 * Errors, a turn at the trace file around each line, waited for a moment at most);
 * each function runs on the caller's thread. ReportInfo, NavigateUrl,
 * NavigateMirelUrl and GetUserInfo may run at the same time on any number of threads:
 * each call that needs the membership component loads it for itself and lets it go
 * before it returns, and the reports of several threads reach the report window one
 * by one, each whole. Init writes the library's only state without synchronisation:
 * never call Init while another call into the library is running on another thread.
 *
 * Current directory: every call that loads the membership component (NavigateUrl,
 * NavigateMirelUrl, GetUserInfo) first makes the folder of mirel3th.dll the current
 * directory and does not restore the previous one. The current directory belongs to
 * the whole process, not to a thread: while such a call runs, relative paths that other
 * threads of the host use may resolve against the library's folder.
 *
 * Unloading: a process that unloads mirel3th.dll (FreeLibrary) keeps one handle of
 * it: an unnamed semaphore that the compiler's C++ exception runtime, linked into the
 * DLL, creates at load to guard its table of unwind information and never closes.
 * Measured under Wine: 10,000 loads and unloads leave 10,000 handles and 76 KiB (under
 * 8 bytes each) behind. While the library stays loaded, calls leave nothing behind.
 *
 * Errors: nothing is shown. Failures of the component, the platform or the data give
 * empty texts, zeros or the results described below. Running out of memory, at any
 * point of any call, never ends the host: the call gives 0, sends or opens nothing,
 * or (Init) keeps both previous ids, and no component stays loaded. To learn why a
 * call failed, set the environment variable MIREL3TH_TRACE to a file's full path (a
 * relative one is read against the current directory, which these calls change). Each
 * call reads it when it starts and appends one UTF-8 line per event to that file
 * (created when missing): the time (UTC), process and thread ids, the function's name
 * and what was tried and what came of it: system error codes in decimal with the
 * system's text, HRESULTs in hexadecimal with their name, e.g.
 *     ... GetUserInfo: IMirelUserInfo: cannot load C:\addon\mirelcore.dll: error 126 (...)
 *     ... GetUserInfo: returns 0
 * Unset or empty, no file is touched; a trace that cannot be written changes no
 * result, and the library says why once per process to a debugger
 * (OutputDebugStringW): the path, the system's code and its text. A file that another
 * program keeps locked (LockFileEx) costs a call its lines, after 10 ms, never its result.
 * The lines of concurrent calls and processes never mix. The trace holds
 * paths, codes, ids and lengths, never the passport, e-mail, session id, account
 * record, an address or a report's texts, so it can go into a bug report.
 */
#ifndef MIREL3TH_H
#define MIREL3TH_H

/* A 64-bit process cannot load a 32-bit DLL: LoadLibraryW fails with error 193, and an
 * import of it stops the program before it starts. Code that reads the declarations
 * alone and never loads the DLL, such as a generator of bindings or a documentation
 * tool, defines MIREL3TH_DECLARATIONS_ONLY first. */
#if defined(_WIN64) && !defined(MIREL3TH_DECLARATIONS_ONLY)
#error "mirel3th.dll is a 32-bit DLL, which a 64-bit process cannot load: build the add-on for 32-bit x86 (define MIREL3TH_DECLARATIONS_ONLY to read the declarations alone)"
#endif

/* The version of this header and of the mirel3th.dll it comes with. The build reads
 * these lines: they are the one place the version is written. */
#define MIREL3TH_VERSION_MAJOR 1
#define MIREL3TH_VERSION_MINOR 0
#define MIREL3TH_VERSION_PATCH 0
#define MIREL3TH_VERSION_TEXT "1.0.0"

/* No Windows header: <windows.h>, which every COM header includes, defines min and max
 * as macros for C++ callers unless they define NOMINMAX first, and that choice is the
 * caller's. Whoever frees GetUserInfo's string includes <windows.h> and <oleauto.h>
 * (SysFreeString), before or after this header. */
#include <stddef.h> /* wchar_t */

/* The calling convention of every function: the callee removes the arguments. */
#if defined(_WIN32)
#define MIREL3TH_CALL __stdcall
#else
#define MIREL3TH_CALL
#endif

/* Callers import; the library itself defines MIREL3TH_BUILDING. */
#if defined(_WIN32) && !defined(MIREL3TH_BUILDING)
#define MIREL3TH_API __declspec(dllimport)
#else
#define MIREL3TH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An OLE Automation string (BSTR): a UTF-16 text made with SysAllocStringLen, freed
 * with SysFreeString (oleauto.h, oleaut32). Declared here so that this header needs
 * no COM header; it is the same type as BSTR (wchar_t *).
 */
typedef wchar_t* MIREL3TH_BSTR;

/*
 * Init - set the two ids used by every later call.
 *
 * config: two decimal numbers joined by "&", for example L"1234&56". The number
 * before the first "&" is the first id, the number after it the second; without an
 * "&" the whole text is the second id and the first is 0. Each number is read as
 * wcstol does in base 10 (leading white space, optional sign, digits up to the first
 * non-digit, 0 when there is none) and held to the 32-bit range, except that only the
 * ASCII digits 0-9 count: digits of other scripts end the number.
 * NULL, an empty text, or any value below 0x10000 (never read as a pointer) sets both
 * ids to 0. Until the first Init both ids are 0.
 *
 * The first id names the report window (see ReportInfo); both are passed to the
 * membership component each time it is loaded. May be called any number of times;
 * each call replaces both ids. Not to be called while another call is running.
 */
MIREL3TH_API void MIREL3TH_CALL Init(const wchar_t* config);

/*
 * ReportInfo - tell the report window about a user action.
 *
 * actionName, details: texts sent as "actionname=<actionName>&<details>", unchanged
 * (an "&" or "=" inside either is passed on as is).
 * If either is NULL or empty, nothing is sent. The report window is the top-level
 * window whose class name is the first id in decimal followed by
 * "\{6061D8CD-432E-49ae-B85B-A7AF956E374D}" and whose title is the first id followed
 * by "\{61A9EBE0-223E-4e46-94D6-CF86EAF25903}"; without one, nothing is sent.
 * The report is a WM_COPYDATA message (wParam 1, dwData 0, the text with its NUL),
 * delivered synchronously; a window that does not answer within a few seconds is
 * given up on. No result.
 */
MIREL3TH_API void MIREL3TH_CALL ReportInfo(const wchar_t* actionName, const wchar_t* details);

/*
 * NavigateUrl - open a web address with the member signed in.
 *
 * address: the web address. The library appends the member's passport and a fresh
 * session id to its query, percent-encoded as UTF-8: "?passport=P&sid=S" when the
 * address has no "?", "passport=P&sid=S" when its first "?" is its last character,
 * "&passport=P&sid=S" otherwise. The rest of the address is kept as given. The
 * result is opened with the shell's "open" verb (the user's browser).
 * When the membership component is unavailable the values are empty, and the address
 * is still opened.
 *
 * Returns 0 when address is NULL or empty (nothing is loaded or opened) or when memory
 * runs out, else 1, whether or not the address could be opened.
 */
MIREL3TH_API int MIREL3TH_CALL NavigateUrl(const wchar_t* address);

/*
 * NavigateMirelUrl - as NavigateUrl, with the passport under the key "pp" instead of
 * "passport".
 */
MIREL3TH_API int MIREL3TH_CALL NavigateMirelUrl(const wchar_t* address);

/*
 * GetUserInfo - the signed-in member's account facts as a JSON text.
 *
 * userInfo: where to store the new string. It must point to writable storage; NULL
 * gives 0 and nothing is loaded. Whatever the slot held before is overwritten without
 * being read or freed.
 *
 * Returns 1 when *userInfo now holds a new string, one line of compact JSON such as
 *     {"email":"a@example.test","endtime":"2025-03-09 08:05:00","passport":"10001"}
 * The caller owns it and frees it with SysFreeString. Missing values are "" and
 * "0000-00-00 00:00:00".
 * Returns 0, leaving *userInfo untouched, when the membership component is
 * unavailable, it has no account record, or memory runs out.
 */
MIREL3TH_API int MIREL3TH_CALL GetUserInfo(MIREL3TH_BSTR* userInfo);

/*
 * The functions' types, for callers that load the library at run time: LoadLibraryW,
 * then GetProcAddress by the plain names, cast to these.
 *     MIREL3TH_GETUSERINFO_FN getUserInfo =
 *         (MIREL3TH_GETUSERINFO_FN)GetProcAddress(library, "GetUserInfo");
 * (in C++, cast through void* to keep -Wcast-function-type quiet).
 */
typedef void(MIREL3TH_CALL* MIREL3TH_INIT_FN)(const wchar_t* config);
typedef void(MIREL3TH_CALL* MIREL3TH_REPORTINFO_FN)(const wchar_t* actionName, const wchar_t* details);
typedef int(MIREL3TH_CALL* MIREL3TH_NAVIGATEURL_FN)(const wchar_t* address);
typedef int(MIREL3TH_CALL* MIREL3TH_NAVIGATEMIRELURL_FN)(const wchar_t* address);
typedef int(MIREL3TH_CALL* MIREL3TH_GETUSERINFO_FN)(MIREL3TH_BSTR* userInfo);

#ifdef __cplusplus
}
#endif

#endif /* MIREL3TH_H */
