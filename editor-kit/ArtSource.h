#pragma once

namespace bk
{

// An embedded resource set as an editor hands it to the art library: the
// resource table's names, their count and its lookup function. Everything it
// points at is static data of the binary; nothing here owns or copies it.
struct ArtSource
{
    // Returns the resource's bytes and writes their size; null and 0 for a
    // name that is not in the table.
    using GetResource = const char* (*) (const char* resourceName, int& size);

    const char* const* resourceNames = nullptr;
    int resourceCount = 0;
    GetResource getResource = nullptr;
};

} // namespace bk
