// The bits the x86-64 build computes for Build.ResultsHaveTheSameBitsOnEveryFlavour
// and Build.SampleResultsHaveTheirBits (test_build_identity.cpp, which says
// what the cameras, operations and outputs are).  A failing test prints the
// new values where a change of them is meant.
#ifndef TESTS_MODEL_GOLDEN_BITS_H
#define TESTS_MODEL_GOLDEN_BITS_H

#include <cstdint>

namespace golden {

// The first dimension of both tables below, so a camera added to one needs a row in the other. A
// table with too few rows still compiles: the rest is filled with zeros, which then stand as
// expected values.
constexpr int kCameras = 4;
// One column per operation. FNV-1a depends on the order of its input, so visiting the grid or an
// operation's outputs in another order changes a fingerprint even when each single result keeps
// its bits. Two columns may rightly hold the same number, as columns 4 and 5 of the last row do,
// counting from 0.
constexpr int kOperations = 10;
// Larger than kOperations because an operation can have several outputs. It has to grow by the
// number of outputs of an operation that is added, and a list in kSamples left too short is padded
// with zeros without a message.
constexpr int kValues = 31;  // the outputs of the ten operations

// FNV-1a of each operation's results over the grid, per camera.
inline constexpr std::uint64_t kOperationFingerprints[kCameras][kOperations] = {
    {0xef447939eb2ce866u, 0x5e062e43fab8202eu, 0xdf551de14a8b0266u,
     0x38657b4d588ecad1u, 0x58bcdece62d15857u, 0x3652591b5bb777beu,
     0x2ad53100cb40cd5au, 0x0f68c917d4db8df5u, 0x614bef1c468ce965u,
     0x8ca18e8bbf3d5bb7u},
    {0xa72e00aacb0fc313u, 0xef8c36cc7820bd14u, 0x9dda4dd2c3765113u,
     0x519b4a9eab5c71e9u, 0x44f9202b4ddb0c79u, 0xc43166e6635cdd77u,
     0x17d9b74303cf7b83u, 0x817c95b60edf9bbfu, 0x442e260d357dc0d9u,
     0x3c691b3da233a39au},
    {0x440046c24692389eu, 0x62938ebe1ac26799u, 0x6a28baa38831839eu,
     0xe05c0e9f424b7459u, 0x9d71c3bccf3d2ad8u, 0x66797d7ff277c194u,
     0x1e20e65da9813d38u, 0xd2299d24e19f133au, 0xb651d3255e02c1c9u,
     0xa77ed627529cb584u},
    {0x1b7fc7dd93cba78au, 0x590f0021b0aa515bu, 0x7437f57c47190f8au,
     0x009bdf92706c182bu, 0x053754389b152742u, 0x053754389b152742u,
     0x1bd35d15d546ed0cu, 0xc7435aa1c6e7c50bu, 0x37042ff93f7a2c65u,
     0x96a97c8988a5c865u},
};

// Every output at one pixel per camera.
struct Sample {
  // The pixels used below are multiples of 0.25, such as 287.5 and 201.25, which a double holds
  // exactly, so no rounding of the inputs enters the results.
  double u, v;
  // Kept as integers so that a comparison is exact: as doubles, +0 and -0 would compare equal and
  // a NaN would differ from itself. The position in the list is all that ties a value to its
  // output.
  std::uint64_t bits[kValues];
};

// A fingerprint tells that some result of an operation changed but not which one; these single
// values show the output and how far it moved. Rows are in camera order, like those of the
// fingerprints.
inline constexpr Sample kSamples[kCameras] = {
    {287.5, 201.25,
     {0xbfc28b80f3d47299u, 0xbfc595a51d14c720u, 0x3fef32fb919eba94u, 0xbfb4e56141ed0123u,
      0xbfb8522c013d725bu, 0x3fe193c69b3f496eu, 0x3fc28b80f3d47299u, 0x3fc595a51d14c720u,
      0xbfef32fb919eba94u, 0x40727cdcb59ff8a5u, 0x406a4e291d5e2120u, 0x406bb6fe3b2daa8du,
      0xc0004d1da1fbba4eu, 0xbfffd3b0c29abbaeu, 0x406c4aebf63affeau, 0x4038198c9a6245b4u,
      0x403d6d4137f3b6e9u, 0x40727cdcb59ff8a5u, 0x406a4e291d5e2120u, 0x405f4f2508c567bau,
      0x4009677961b5ba40u, 0x4071506ff50310c0u, 0x406770c309cd3450u, 0x401aa60a8a98c9ebu,
      0x3fe6b74f03291620u, 0x3f4d8bba16858ac5u, 0x3f53445081b64b60u, 0x3fef8543bbe4be8bu,
      0xbf8100df44de3693u, 0xbf8100df44de3693u, 0x3fef606aea1b0302u}},
    {410.75, 305.5,
     {0x3fdf862effeb340fu, 0x3fd4f264e3901b2fu, 0x3fe9cde99cb2724eu, 0x3fd17395f71cab9du,
      0x3fc731271088110au, 0x3fdc91f48fbb4922u, 0xbfdf862effeb340fu, 0xbfd4f264e3901b2fu,
      0xbfe9cde99cb2724eu, 0x407789c761d1128cu, 0x4071cc80f51a45f7u, 0x40623daeb92253bau,
      0xc017d55a051613d2u, 0xc0170b0c52795cbcu, 0x40635ce09e1caa5eu, 0xc046f58178d33b49u,
      0xc041241d9c9de81bu, 0x407789c761d1128cu, 0x4071cc80f51a45f7u, 0xc0cbcb3d26eb915fu,
      0xc0c4b23d53039598u, 0x407a333ec2e85ec6u, 0x4073c98b8ab93c62u, 0x4032a42258351ac4u,
      0x3ff58c2ba559cf51u, 0xbf751fc6e7ca6e7fu, 0xbf6cb7f9bd6f9215u, 0x3feea8155f82c1dcu,
      0xbf90c88e383279c3u, 0xbf90c88e383279c3u, 0x3fef1174f4b473b4u}},
    {355.25, 270.5,
     {0x3fd09a76671503d4u, 0x3fccb8f5db8b7988u, 0x3fee0f01bcd7f6e4u, 0x3fb69841b4e99a29u,
      0x3fb38b269d0a7558u, 0x3fd473e36b276496u, 0xbfd09a76671503d4u, 0xbfccb8f5db8b7988u,
      0xbfee0f01bcd7f6e4u, 0x4074fb8c35fe6babu, 0x406fb35defe5fb8fu, 0x4060906e5af72c0eu,
      0xbff1a800e8598f3au, 0xbff1a6b45c8de0b1u, 0x40609bf269724247u, 0xc02f4a464dc3e862u,
      0xc02b14eeb3a82862u, 0x4074fb8c35fe6babu, 0x406fb35defe5fb8fu, 0x40711abcde8735b4u,
      0x4068fdcf8f246abcu, 0x4076ee02b39af396u, 0x4071893bc6d6fcafu, 0x4007f868a4846a34u,
      0x3fec6b851eb851ecu, 0xbf345f373defbe28u, 0xbf2d59e7f97043d9u, 0x3fefd1a654e09a02u,
      0xbf6337d7d19f77b7u, 0xbf6337d7d19f77b7u, 0x3fefde7d49ee7068u}},
    {-42.5, 488.75,
     {0xbfe16c3b8c0f1ffau, 0x3fd7e948e54b7d1bu, 0x3fe8080b83644f6bu, 0xbfe7333333333333u,
      0x3fdfd70a3d70a3d8u, 0x3ff0000000000000u, 0x3fe16c3b8c0f1ffau, 0xbfd7e948e54b7d1bu,
      0xbfe8080b83644f6bu, 0x4032347056514cd0u, 0x407bf180b3076ff6u, 0x406f385e4f58b16fu,
      0x0000000000000000u, 0x0000000000000000u, 0x406f385e4f58b16fu, 0x4062d81dc021ff55u,
      0xc059dcaf02639fc1u, 0x4032347056514cd0u, 0x407bf180b3076ff6u, 0x4032347056514cd0u,
      0x407bf180b3076ff6u, 0xc071c2aaaaaaaaaau, 0x408474aaaaaaaaabu, 0x40867d6c37e06184u,
      0x3fb5c28f5c28f5c3u, 0x0000000000000000u, 0x0000000000000000u, 0x3ff0000000000000u,
      0x0000000000000000u, 0x0000000000000000u, 0x3ff0000000000000u}},
};

}  // namespace golden

#endif  // TESTS_MODEL_GOLDEN_BITS_H
