function build_subsystem(outdir)
%BUILD_SUBSYSTEM  Build the MEX functions subsystem, subsistema and the tsk functions.
%   BUILD_SUBSYSTEM builds the MEX functions subsystem, subsistema,
%   tsknormalize, tskeval, tsklinearize, tskfiring, tskparams, tskread,
%   tskwrite, tsklist, tskcodegen, tskfit, tskgenfis, tsksim and
%   tskequilibria into the folder build/toolbox of the source tree,
%   and copies beside them their help files, the m-function tskrestore, the
%   example models greenhouse (.fis and .txt), tank and level_controller, and the membership functions
%   nomf, bellmf, constmf, sig2mf and trap2mf that the Fuzzy Logic Toolbox
%   needs to evaluate the models they return. Add that folder to the path to
%   use them.
%
%   BUILD_SUBSYSTEM(OUTDIR) builds into OUTDIR instead, which is created if
%   it does not exist.
%
%   It runs from any folder, in GNU Octave and in MATLAB, with a C++17
%   compiler set up for mex. Nothing is written into the source tree.
%   tskfit, tskgenfis, tsksim and tskequilibria need the headers of Eigen 3
%   (Debian: libeigen3-dev) and Boost (libboost-dev): they are looked for in the
%   folders named by the environment variables EIGEN3_INCLUDE_DIR and
%   BOOST_INCLUDE_DIR, then in /usr/include and /usr/local/include (Eigen in
%   their eigen3 folders) and Homebrew's /opt/homebrew/include.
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

% The library's sources, shared by every MEX function (without the readfis
% and writefis of the substitute host, which MATLAB and Octave have their
% own of); the sources the tsk functions share (with the core API); and one
% gateway source per MEX function, holding its mexFunction.
% The core API (with the FLL and FCL codec) is the tsk functions', which
% subsystem does not link.
library = sources_of(root, {'model', 'algorithms', 'matlab'});
library = library(cellfun(@isempty, strfind(library, 'fis_builtins.cpp')));
shared = [sources_of(root, {}, {'tsk_support', 'tsk_eval', 'tsk_params', 'tsk_files'}), ...
          {fullfile(root, 'api', 'model.cpp'), fullfile(root, 'api', 'fll_fcl.cpp')}];
shared = [shared, sources_of(root, {}, {'tsk_options'})];
% The modelling functions also hold the fitting engine, the simulation and
% the equilibria, which take Eigen's and Boost's headers.
modelling_functions = {'tskfit', 'tskgenfis', 'tsksim', 'tskequilibria'};
modelling = [sources_of(root, {}, {'tsk_fit', 'tsk_simulation'}), ...
             cellfun(@(f) fullfile(root, f), {'api/fit.cpp', 'algorithms/fitting.cpp', ...
                     'api/simulation.cpp', 'api/equilibria.cpp'}, ...
                     'UniformOutput', false)];
header_flags = {header_flag(getenv('EIGEN3_INCLUDE_DIR'), ...
                            {'/usr/include/eigen3', '/usr/local/include/eigen3', ...
                             '/opt/homebrew/include/eigen3'}, ...
                            'signature_of_eigen3_matrix_library', 'Eigen 3 (libeigen3-dev)'), ...
                header_flag(getenv('BOOST_INCLUDE_DIR'), ...
                            {'/usr/include', '/usr/local/include', '/opt/homebrew/include'}, ...
                            fullfile('boost', 'numeric', 'odeint.hpp'), 'Boost (libboost-dev)')};
functions = [{'tskeval', 'tsklinearize', 'tskfiring', 'tskparams', 'tskread', 'tskwrite', ...
              'tsklist', 'tskcodegen'}, modelling_functions];

% mex writes its results into the current folder. The shared sources are
% compiled once, in a scratch folder, and linked into each MEX file.
% A folder put on the path by a relative name (addpath('toolbox')) names
% another folder, or none, in those: while this runs, the path holds it by its
% full name, and it is given back as it was, after the current folder.
previous = pwd;
saved_path = path();
restore = onCleanup(@() restore_folder_and_path(previous, saved_path));
path(absolute_path(saved_path));
cd(outdir);
outdir = pwd;
scratch = tempname();
library_objects = compiled(root, fullfile(scratch, 'library'), library);
shared_objects = compiled(root, fullfile(scratch, 'shared'), shared);
modelling_objects = compiled(root, fullfile(scratch, 'modelling'), modelling, header_flags);
cd(outdir);

for name = [{'subsystem', 'subsistema', 'tsknormalize'}, functions]
  fprintf('Building %s\n', name{1});
  objects = library_objects;
  if any(strcmp(name{1}, functions))
    objects = [objects, shared_objects]; %#ok<AGROW>
  end
  if any(strcmp(name{1}, modelling_functions))
    objects = [objects, modelling_objects]; %#ok<AGROW>
  end
  mex(['-I' root], objects{:}, fullfile(root, 'gateway', [name{1} '.cpp']), '-output', name{1});
end
rmdir(scratch, 's');

for name = [{'subsystem', 'subsistema', 'tsknormalize', 'tskrestore', 'nomf', 'bellmf', ...
             'constmf', 'sig2mf', 'trap2mf'}, functions]
  copyfile(fullfile(here, [name{1} '.m']), outdir);
end
% The example models, which the help examples use.
for name = {'greenhouse.fis', 'greenhouse.txt', 'tank.fis', 'level_controller.fis'}
  copyfile(fullfile(root, 'examples', name{1}), outdir);
end
fprintf('Built into %s\nTo use it: addpath(''%s'')\n', outdir, outdir);
end

% The path with each relative folder named by its full name, from the
% current folder.
function text = absolute_path(text)
entries = strsplit(text, pathsep());
for k = 1:numel(entries)
  entry = entries{k};
  absolute = isempty(entry) || any(entry(1) == '/\') || (numel(entry) > 1 && entry(2) == ':');
  if ~absolute
    entries{k} = fullfile(pwd, entry);
  end
end
text = strjoin(entries, pathsep());
end

function restore_folder_and_path(folder, saved_path)
cd(folder);
path(saved_path);
end

% The .cpp files of the folders, and the gateway sources named.
function sources = sources_of(root, folders, gateway)
sources = {};
for folder = folders
  files = dir(fullfile(root, folder{1}, '*.cpp'));
  % The fitting engine is the modelling functions' own.
  files = files(~ismember({files.name}, {'fitting.cpp'}));
  for k = 1:numel(files)
    sources{end + 1} = fullfile(root, folder{1}, files(k).name); %#ok<AGROW>
  end
end
if nargin > 2
  for k = 1:numel(gateway)
    sources{end + 1} = fullfile(root, 'gateway', [gateway{k} '.cpp']); %#ok<AGROW>
  end
end
end

% Compiles the sources into folder and returns the object files' paths.
function objects = compiled(root, folder, sources, flags)
if nargin < 4
  flags = {};
end
mkdir(folder);
cd(folder);
mex('-c', ['-I' root], flags{:}, sources{:});
files = dir(fullfile(folder, '*.o*'));  % .o, or .obj with MATLAB on Windows
objects = cellfun(@(f) fullfile(folder, f), {files.name}, 'UniformOutput', false);
end

% The compiler's option for the folder of a library's headers: the folder
% given (if not empty), else the first candidate that holds probe. Octave's
% mex passes -isystem on, so that warnings in the library's headers are not
% reported as the sources' own (and -Werror takes none of them); MATLAB's
% takes -I. A folder the compiler searches anyway (/usr/include) gets -I,
% which the compiler leaves out: -isystem would reorder the system headers.
function flag = header_flag(given, candidates, probe, what)
if ~isempty(given)
  candidates = {given};
end
found = '';
for k = 1:numel(candidates)
  if exist(fullfile(candidates{k}, probe), 'file')
    found = candidates{k};
    break;
  end
end
if isempty(found)
  error('build_subsystem:headers', '%s not found in %s: install it, or name its folder', ...
        what, strjoin(candidates, ', '));
end
if exist('OCTAVE_VERSION', 'builtin') && ~any(strcmp(found, {'/usr/include', '/usr/local/include'}))
  flag = ['-isystem' found];
else
  flag = ['-I' found];
end
end
