function text = fis_dump(value, path)
%FIS_DUMP  The structure as text, one line per field, as fis_dump.cpp prints it.
%   TEXT = FIS_DUMP(FIS) walks FIS in field order, element by element, and
%   gives each value its class, size and contents (numbers with %.17g).
if nargin < 2
  path = 'fis';
end
[rows, cols] = size(value);
if isstruct(value)
  names = fieldnames(value);
  text = sprintf('%s = struct %dx%d%s\n', path, rows, cols, sprintf(' %s', names{:}));
  for k = 1:numel(value)
    for f = 1:numel(names)
      text = [text, fis_dump(value(k).(names{f}), sprintf('%s(%d).%s', path, k, names{f}))];
    end
  end
elseif ischar(value)
  text = sprintf('%s = char %dx%d "%s"\n', path, rows, cols, value);
elseif isa(value, 'double')
  text = sprintf('%s = double %dx%d%s\n', path, rows, cols, sprintf(' %.17g', value));
else
  text = sprintf('%s = class %s\n', path, class(value));
end
end
