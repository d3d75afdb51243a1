// One view of a stack of images as the detectors take it: grey, single
// precision, its values stretched to 0..255 whatever the class and range of
// the source (uint8, uint16, or floating point in any range).
#ifndef CAMERA_DETECTION_GREY_IMAGE_H
#define CAMERA_DETECTION_GREY_IMAGE_H

#include <algorithm>
#include <cstddef>

#include <opencv2/core.hpp>

namespace detection {

// The sizes of a column-major stack rows x cols x channels x views.
struct Stack {
  std::size_t rows, cols, channels, views;
};

// View `view` of the stack: the mean of three channels weighted as for
// luminance (0.299, 0.587, 0.114), or the one channel, then stretched.
template <class T>
cv::Mat grey_view(const T* data, const Stack& s, std::size_t view) {
  cv::Mat grey(static_cast<int>(s.rows), static_cast<int>(s.cols), CV_32F);
  const std::size_t plane = s.rows * s.cols;
  const T* first = data + view * plane * s.channels;
  static const float luminance[3] = {0.299f, 0.587f, 0.114f};
  for (std::size_t c = 0; c < s.cols; ++c)
    for (std::size_t r = 0; r < s.rows; ++r) {
      const std::size_t at = r + s.rows * c;
      float value;
      if (s.channels == 3) {
        value = luminance[0] * static_cast<float>(first[at]) +
                luminance[1] * static_cast<float>(first[at + plane]) +
                luminance[2] * static_cast<float>(first[at + 2 * plane]);
      } else {
        value = static_cast<float>(first[at]);
      }
      grey.at<float>(static_cast<int>(r), static_cast<int>(c)) = value;
    }
  double low = 0.0, high = 0.0;
  cv::minMaxLoc(grey, &low, &high);
  const double scale = high > low ? 255.0 / (high - low) : 0.0;
  grey.convertTo(grey, CV_32F, scale, -low * scale);
  return grey;
}

// The 8-bit image the pattern detectors need.
inline cv::Mat bytes_of(const cv::Mat& grey) {
  cv::Mat out;
  grey.convertTo(out, CV_8U);
  return out;
}

}  // namespace detection

#endif
