function build_subsystem(outdir)
%BUILD_SUBSYSTEM  Build the MEX functions subsystem and subsistema.
%   BUILD_SUBSYSTEM builds both MEX functions into the folder build/toolbox
%   of the source tree, and copies beside them their help files and the
%   membership functions nomf, bellmf, constmf, sig2mf and trap2mf that the
%   Fuzzy Logic Toolbox needs to evaluate the models they return. Add that
%   folder to the path to use them.
%
%   BUILD_SUBSYSTEM(OUTDIR) builds into OUTDIR instead, which is created if
%   it does not exist.
%
%   It runs from any folder, in GNU Octave and in MATLAB, with a C++17
%   compiler set up for mex. Nothing is written into the source tree.
%
%   See also subsystem, subsistema, mex.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1
  outdir = fullfile(root, 'build', 'toolbox');
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end

% The library's sources, shared by both MEX functions; each gateway source
% holds the mexFunction of one variant.
sources = {};
for folder = {'model', 'algorithms', 'matlab'}
  files = dir(fullfile(root, folder{1}, '*.cpp'));
  for k = 1:numel(files)
    sources{end + 1} = fullfile(root, folder{1}, files(k).name); %#ok<AGROW>
  end
end

% mex writes its result into the current folder.
previous = pwd;
restore = onCleanup(@() cd(previous));
cd(outdir);
outdir = pwd;

for name = {'subsystem', 'subsistema'}
  fprintf('Building %s\n', name{1});
  mex(['-I' root], sources{:}, fullfile(root, 'gateway', [name{1} '.cpp']), ...
      '-output', name{1});
end

for name = {'subsystem', 'subsistema', 'nomf', 'bellmf', 'constmf', 'sig2mf', 'trap2mf'}
  copyfile(fullfile(here, [name{1} '.m']), outdir);
end
fprintf('Built into %s\nTo use it: addpath(''%s'')\n', outdir, outdir);
end
