// Owner of the libraries' precompiled header; it holds no code.
