/*
 * lexomat_api.h - LEXOMAT_API, the mark of every function of the library's interface.
 *
 * The shared library is built with hidden symbols, so only the functions marked here are
 * exported. On Windows the build of the DLL defines LEXOMAT_BUILDING_DLL (dllexport), and a
 * program using the DLL may define LEXOMAT_DLL (dllimport; the CMake target of the shared
 * library does so); the static library and its users need neither. Elsewhere the mark gives
 * the functions default visibility and the two names change nothing.
 * Usable from C (C99 and later) and from C++.
 */
#ifndef LEXOMAT_API_H
#define LEXOMAT_API_H

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(LEXOMAT_BUILDING_DLL)
#define LEXOMAT_API __declspec(dllexport)
#elif defined(LEXOMAT_DLL)
#define LEXOMAT_API __declspec(dllimport)
#else
#define LEXOMAT_API
#endif
#elif defined(__GNUC__) && __GNUC__ >= 4
#define LEXOMAT_API __attribute__((visibility("default")))
#else
#define LEXOMAT_API
#endif

#endif /* LEXOMAT_API_H */
