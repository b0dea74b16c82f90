#pragma once

// How the program's memory is kept from the system, and handed back to it.

// Bounds the allocator's per-thread arenas. glibc gives each thread that
// allocates while another holds an arena a new one, up to eight per
// processor, and each reserves 64 MiB of address space up front: a save on
// every core then reserves more than a 2 GB address-space limit leaves for
// the list itself. A handful of arenas is plenty for the engine's threads,
// which allocate in large blocks. Called once, first thing in main().
void limitAllocatorArenas();

// Hands the memory freed so far back to the system: freed blocks stay in the
// allocator's arenas otherwise, and a list opened again and again would keep
// the process at the size of all of them. After a list has been let go of.
void returnFreedMemory();
