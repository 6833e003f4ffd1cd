classdef sugfis
  %SUGFIS  A stand-in, for the tests only, for the FIS objects that MATLAB's
  %   Fuzzy Logic Toolbox uses since R2018b: it holds a FIS structure and
  %   gives it back with convertToStruct, as MATLAB's documentation says the
  %   real class does. SUGFIS(FIS, true) makes one whose conversion fails.
  %   Never installed: the Octave tests put its folder on the path.
  properties (Access = private)
    structure
    failing = false;
  end
  methods
    function obj = sugfis(structure, failing)
      obj.structure = structure;
      if nargin > 1
        obj.failing = failing;
      end
    end
    function fis = convertToStruct(obj)
      if obj.failing
        error('sugfis:convertToStruct', 'sugfis: this object cannot be converted');
      end
      fis = obj.structure;
    end
  end
end
