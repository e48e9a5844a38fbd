// A stand-in for iphlpapi.dll in the 64-bit test prefix only: Wine 8.0 lacks
// GetAnycastIpAddressTable, which the network library of Java 21 and later
// asks for at the first random seed, and Apache Tika seeds on every
// extraction. Every other function is forwarded (by the generated .def
// file) to Wine's own library, copied into the prefix as iphlpwine.dll; this
// one gives an empty table, as Windows does on a machine without anycast
// addresses. Later versions of Wine have the function.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

extern "C" DWORD WINAPI GetAnycastIpAddressTable(ADDRESS_FAMILY, PMIB_ANYCASTIPADDRESS_TABLE* table)
{
    if (table == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Wine's FreeMibTable, which the caller frees it with, takes the process heap's blocks.
    *table = static_cast<PMIB_ANYCASTIPADDRESS_TABLE>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(MIB_ANYCASTIPADDRESS_TABLE)));
    return *table != nullptr ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}
