// SPDX-License-Identifier: MIT
// The 64-bit DLL's base-relocation directory. Its code reaches everything
// relative to the instruction pointer, so the linker finds no address to fix
// up when the image moves and writes no directory at all; but the image is
// marked as movable (DYNAMIC_BASE, HIGH_ENTROPY_VA), and Windows tools expect
// one there. This block is that directory: the image's first page of code
// (the sections start at 0x1000) with four entries of type ABSOLUTE, which
// fix up nothing; 16 bytes, so that the alignment of the section it goes to
// leaves no room after it. The linker gathers it into the image's .reloc
// section, beside any blocks of its own.
namespace {

[[gnu::section(".reloc"), gnu::used]] const unsigned int kRelocationBlock[4] = {
    0x1000,  // the page's address in the image
    16,      // the block's size in bytes: this header and four entries
    0, 0,    // four entries of type 0, ABSOLUTE
};

}  // namespace
