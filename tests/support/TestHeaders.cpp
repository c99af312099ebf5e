// Compiled only so that the test programs' precompiled headers are made
// (ledgerly_test_headers in cmake/Ledgerly.cmake); it adds no code.
