// Constant-time range-minimum queries over an int array that the structure
// reads but neither copies nor owns.
//
// Three levels: microblocks of 8 elements answer inside themselves through
// bit masks shared by all microblocks of the same Cartesian-tree shape;
// blocks of 16 keep a sparse table of minimum offsets over spans of up to 8
// blocks; superblocks of 256 keep a sparse table of absolute positions.
#ifndef SUCCINCT_RMQ_SUCCINCT_H
#define SUCCINCT_RMQ_SUCCINCT_H

class RMQ_succinct {
public:
    // Builds the directories over a[0 .. n-1], which must stay unchanged
    // while the object lives.  n <= 112 prints "Array too small...exit" on
    // stderr and ends the process with status -1.
    RMQ_succinct(int* a, unsigned int n);
    ~RMQ_succinct();
    RMQ_succinct(const RMQ_succinct&) = delete;
    RMQ_succinct& operator=(const RMQ_succinct&) = delete;

    // A position p in [i, j] with a[p] = min a[i..j]; requires i <= j < n.
    virtual unsigned int query(unsigned int i, unsigned int j);
    // x with bits 0 .. k-1 cleared.
    virtual unsigned int clearbits(unsigned char x, unsigned int k);
    // Index of the lowest set bit of x (0 for 0).
    virtual unsigned int lsb(unsigned char x);
    // floor(log2 x), 0 for 0.
    virtual unsigned int log2fast(unsigned int x);

    // Ballot numbers: Catalan[r][c] counts the shapes still reachable.
    static const int Catalan[17][17];
    static const signed char LogTable256[256];
    static const signed char LSBTable256[256];
    // Entry k has bits k to 7 set.
    static const unsigned char HighestBitsSet[8];
    static const int minus_infinity;

private:
    unsigned int micro(unsigned int z, unsigned int x, unsigned int y) const;
    unsigned int blocks(unsigned int x, unsigned int y) const;
    unsigned int leastOf(unsigned int p, unsigned int q) const { return array[q] < array[p] ? q : p; }
    void buildMicroblocks();
    void buildBlockAndSuperTables();
    void release();

    int* array;
    unsigned int n;
    unsigned char** blockMin;  // [blockLevels][numBlocks] offsets from the block start
    unsigned int blockLevels;
    unsigned int** superMin;  // [superLevels][numSuper] absolute positions
    unsigned int superLevels;
    unsigned short* microType;  // shape number of each microblock
    unsigned char (*microMasks)[8];  // per shape, the mask of every position
    unsigned int microSize;
    unsigned int blockSize;
    unsigned int superSize;
    unsigned int numBlocks;
    unsigned int numSuper;
    unsigned int numMicro;
};

#endif
