%TSKRESTORE  Put back into a reduced model what subsystem leaves out.
%   FIS = TSKRESTORE(FIS, MODEL), after FIS = SUBSYSTEM(MODEL, OUTPUTS,
%   RULES), gives FIS back the system name and the names and ranges of the
%   inputs and outputs of MODEL, sets aggMethod to 'sum' (the weighted
%   average, which is what the model means) and adds the version field
%   (MODEL's version, or 1). The result then goes straight into evalfis,
%   gensurf, plotmf and writefis. MODEL is the model given to subsystem: a
%   FIS structure or object, or the name of a .fis or .txt file (read with
%   tskread; a TXT model has no names, so only its ranges are put back).
%
%   Errors: tsk:arguments (FIS not a structure with the inputs and outputs
%   of MODEL), and those of tskread.
%
%   Example:
%     model = fullfile(fileparts(which('tskrestore')), 'greenhouse.fis');
%     fis = tskrestore(subsystem(model, [1 1 2 2], [5 6 5 6]), model);
%     {fis.input.name; fis.input.range}
%     evalfis([24 65 18], fis)
%
%   See also subsystem, tskread.

% Any number of arguments and results is taken, so that a wrong call raises
% the error of its own instead of the interpreter's.
function varargout = tskrestore(varargin)
if nargin ~= 2 || nargout > 1
  error('tsk:arguments', 'tskrestore: expects FIS and MODEL, and gives one result');
end
[fis, model] = varargin{:};
not_a_model = 'tskrestore: MODEL must be a FIS structure or the name of a .fis or .txt file';
if ischar(model)
  source = tskread(model);
elseif isstruct(model) && isscalar(model)
  source = model;
elseif any(strcmp(class(model), {'sugfis', 'mamfis', 'sugfistype2', 'mamfistype2'}))
  % An object whose conversion fails, or gives no single structure, is no model.
  try
    source = convertToStruct(model);
  catch
    error('tsk:arguments', not_a_model);
  end
  if ~isstruct(source) || ~isscalar(source)
    error('tsk:arguments', not_a_model);
  end
else
  error('tsk:arguments', not_a_model);
end
if ~isfield(source, 'input') || ~isfield(source, 'output') || ~isstruct(source.input) || ...
   ~isstruct(source.output)
  error('tsk:arguments', 'tskrestore: MODEL has no structure arrays of inputs and outputs');
end
if ~isstruct(fis) || ~isscalar(fis) || ~isfield(fis, 'input') || ~isfield(fis, 'output') || ...
   ~isstruct(fis.input) || ~isstruct(fis.output) || ...
   numel(fis.input) ~= numel(source.input) || numel(fis.output) ~= numel(source.output)
  error('tsk:arguments', ...
        'tskrestore: FIS must be a FIS structure with the %d inputs and %d outputs of MODEL', ...
        numel(source.input), numel(source.output));
end
if isfield(source, 'name') && ischar(source.name)
  fis.name = source.name;
end
fis.input = restore_variables(fis.input, source.input);
fis.output = restore_variables(fis.output, source.output);
fis.aggMethod = 'sum';
if isfield(source, 'version') && isnumeric(source.version) && isscalar(source.version)
  fis.version = source.version;
else
  fis.version = 1;
end
varargout = {fis};
end

% The names and ranges of the source's variables, where it has them.
function variables = restore_variables(variables, source)
for k = 1:numel(variables)
  if isfield(source, 'name') && ischar(source(k).name)
    variables(k).name = source(k).name;
  end
  if isfield(source, 'range') && isnumeric(source(k).range) && numel(source(k).range) == 2
    variables(k).range = double(source(k).range(:)');
  end
end
end
