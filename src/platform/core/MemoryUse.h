#pragma once

// How the program's memory is kept from the system, and handed back to it.

// Bounds the allocator's per-thread arenas by the processors the process may
// use: one for each thread of the engine, which allocates on all of them at
// once (an import makes many small texts on each; fewer arenas than threads
// make them wait for each other). glibc would make up to eight per
// processor, each reserving 64 MiB of address space, and threads beyond the
// engine's then reserve more than a 2 GB address-space limit leaves for the
// list itself. Called once, first thing in main().
void limitAllocatorArenas();

// Hands the memory freed so far back to the system: freed blocks stay in the
// allocator's arenas otherwise, and a list opened again and again would keep
// the process at the size of all of them. After a list has been let go of.
void returnFreedMemory();
