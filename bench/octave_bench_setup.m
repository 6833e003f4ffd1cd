function [models, names, repeats] = octave_bench_setup(mex_dir)
%OCTAVE_BENCH_SETUP  What the Octave benchmarks share: the MEX files on the
%   path (MEX_DIR, or the environment variable TSK_MEX_DIR, or build/octave
%   of the source tree), the folder of the benchmark models (TSK_BENCH_MODELS,
%   or ../shared/bench beside the source tree), the models to time
%   (TSK_BENCH_ONLY, comma-separated; M3 and M4 by default) and the number
%   of repeats of which a median is taken.
root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1 || isempty(mex_dir)
  mex_dir = getenv('TSK_MEX_DIR');
end
if isempty(mex_dir)
  mex_dir = fullfile(root, 'build', 'octave');
end
addpath(mex_dir);
models = getenv('TSK_BENCH_MODELS');
if isempty(models)
  models = fullfile(fileparts(root), 'shared', 'bench');
end
names = {'M3', 'M4'};
if ~isempty(getenv('TSK_BENCH_ONLY'))
  names = strsplit(getenv('TSK_BENCH_ONLY'), ',');
end
repeats = 5;
end
