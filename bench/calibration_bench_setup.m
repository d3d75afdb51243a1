function [build_dir, peer] = calibration_bench_setup (args, peer_name)
% [build_dir, peer] = calibration_bench_setup (ARGS, PEER_NAME)
%
% The start of a calibration bench called as octave-cli SCRIPT BUILD_DIR:
% BUILD_DIR (ARGS{1}) with its modules, the classes and the tests' renderers
% on the path, and PEER, the peer's program PEER_NAME in BUILD_DIR/bench, or
% '' where it was not built (OpenCV's contrib modules missing).  The
% warning of a weak term is off: sets with few views or a short baseline
% have them, and the bench prints its numbers instead.

  build_dir = args{1};
  root = fullfile (fileparts (mfilename ('fullpath')), '..');
  addpath (build_dir);
  addpath (fullfile (root, 'matlab'));
  addpath (fullfile (root, 'tests', 'octave'));
  peer = fullfile (build_dir, 'bench', peer_name);
  if (exist (peer, 'file') ~= 2)
    peer = '';
  end
  warning ('off', 'catadioptric:calibrate:weak');
end
