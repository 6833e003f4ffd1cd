function fis = readfis(name)
%READFIS  A stand-in, for the tests only, for the readfis of MATLAB R2018b
%   and later, which returns a FIS object: the toolkit's readfis, with its
%   structure put into a sugfis object. Never installed: a test puts this
%   folder first on the path while it runs.
here = fileparts(mfilename('fullpath'));
rmpath(here);
restore = onCleanup(@() addpath(here));
fis = sugfis(readfis(name));
end
