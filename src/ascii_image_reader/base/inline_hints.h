// SPDX-License-Identifier: MIT
// Inlining hints for the conversion's hot path. The compiler's own choice
// keeps a large function such as the Eisel-Lemire product out of line, but
// called, it costs a frame and spills the reader's loop state to memory on
// every number; rare paths stay out of line so that they give the loop no
// large stack frame.
#ifndef QUOR_ASCII_IMAGE_INLINE_HINTS_H
#define QUOR_ASCII_IMAGE_INLINE_HINTS_H

#if defined(__GNUC__) || defined(__clang__)
#define QUOR_ALWAYS_INLINE [[gnu::always_inline]] inline
#define QUOR_NEVER_INLINE [[gnu::noinline]]
#else
#define QUOR_ALWAYS_INLINE inline
#define QUOR_NEVER_INLINE
#endif

#endif
